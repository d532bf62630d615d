/*
 * Holds the options dialog's decisions apart from its widgets: whether changed settings need a new
 * scan of the archives or only a refill, which typed directory is accepted, how typed text is held
 * to a length limit, and how head-template lines move between the memo, the template file and the
 * template in memory. StoreTemplateFromMemo writes a new template to the file and uses the
 * in-memory template only when that write fails.
 */
#include "evaluation/OptionsLogic.h"

#include "base/ZT_Meld.h"
#include "base/ZT_Tools.h"
#include "evaluation/HeadTemplate.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace options {

TOptionsEffect CompareSettings(const TEinstellungen& before, const TEinstellungen& after)
{
    // Both paths go through AppendBackslash, so they are compared in the same form.
    const bool sameDirectory = AppendBackslash(before.ArchivPfad) == AppendBackslash(after.ArchivPfad);
    // Only the directory, mask, ArcDesc or GerKan force a rescan; any other change just refills.
    if (sameDirectory && before.DateiMaske == after.DateiMaske && before.ArcDesc == after.ArcDesc
        && before.GerKan == after.GerKan)
        return TOptionsEffect::Refill;
    return TOptionsEffect::Rescan;
}

QString AcceptTypedDirectory(const QString& typed, const QString& accepted)
{
    // An unchanged text, an empty text or a name that is not a directory keeps the accepted value.
    if (typed == accepted || typed.isEmpty())
        return accepted;
    const QFileInfo info(typed);
    if (!info.isDir())
        return accepted;
    // A relative name would depend on the current directory, which the
    // program changes; keep the directory it names now.
    const QString path = info.isRelative() ? QDir(typed).absolutePath() : typed;
    return AppendBackslash(path);
}

QString LimitTypedText(const QString& before, const QString& after, int limit, bool upperCase)
{
    // The unchanged head and tail tell where the edit inserted its characters.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    // The tail is bounded by shorter - head, so head and tail never overlap. Before "ABC" and
    // after "ABxC" give head 2, tail 1 and inserted "x".
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;

    QString inserted = after.mid(head, after.size() - head - tail);
    if (upperCase)
        inserted = UpperCaseShort(inserted);
    const qsizetype kept = after.size() - inserted.size();
    // The capacity is at least the old length, so a text already over the limit is never cut; only
    // new characters are dropped. With limit 3, "ABC" to "ABxC" has kept 3, so "x" is truncated
    // away and "ABC" comes back.
    const qsizetype capacity = std::max<qsizetype>(limit, before.size());
    if (kept + inserted.size() > capacity)
        inserted.truncate(std::max<qsizetype>(0, capacity - kept));
    return after.left(head) + inserted + after.right(tail);
}

QStringList TemplateLinesForMemo(const QString& fileName, const THeadTemplate& inMemory, bool* fromFile)
{
    THeadTemplate fromDisk;
    // An empty name or a failed load falls back to the in-memory lines; *fromFile tells which one
    // was used.
    const bool loaded = !fileName.isEmpty() && fromDisk.LoadHeadTemplateFile(fileName);
    if (fromFile)
        *fromFile = loaded;
    return loaded ? fromDisk.Lines() : inMemory.Lines();
}

QStringList MemoTextToLines(const QString& text)
{
    // Empty text gives no lines at all rather than one empty line.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

QString LinesToMemoText(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

bool StoreTemplateFromMemo(const QStringList& memoLines, const QString& fileName, THeadTemplate& headTemplate)
{
    THeadTemplate written;
    written.SetLines(memoLines);
    platform::TWriteFailure failure;
    // On success headTemplate is left alone; only when the file cannot be written does the memo go
    // into the template in memory, after the message.
    if (written.SaveHeadTemplateFile(fileName, &failure))
        return true;
    ShowFileMessageNr(failure, WriteErrorMessage);
    headTemplate.SetLines(memoLines);
    return false;
}

} // namespace options
