# Shared by run.sh, test.sh and bench.sh: installs the Debian packages the
# build needs when any of them is missing. The lists hold everything a minbase
# Debian 12 lacks (.ci/fresh-system.sh proves it): libxlsxwriter's pkg-config
# file links -lz but its package does not bring zlib's development files.
VALDRAN_PACKAGES="build-essential cmake ninja-build qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core \
qt6-svg-dev qt6-translations-l10n libqcustomplot-dev libqcustomplot2.1-qt6 libxlsxwriter-dev zlib1g-dev pkgconf"
# The programs that open what valdran writes, for the tests that read its
# files back (LibreOffice headless, wmf2svg, unrtf, pdfinfo/pdftotext, unzip),
# the X server with a window manager for the window-position tests, CUPS
# for the tests that print to a printer queue of their own, openpyxl as a
# second, strict reader of the spreadsheet report, and a font family that two
# foundries offer (Qt then names it "Nimbus Mono PS [urw]").
VALDRAN_TEST_PACKAGES="libreoffice-calc-nogui libreoffice-writer-nogui libreoffice-draw-nogui \
libwmf-bin unrtf poppler-utils unzip xvfb xauth openbox cups locales python3-openpyxl fonts-urw-base35"
# Python runs the sample-archive script, which a test runs as developers do.
VALDRAN_TEST_PACKAGES="$VALDRAN_TEST_PACKAGES python3"
# The locale the program's users work under; CI runs the suite under it as
# well as under C, and tests that need it set it themselves.
VALDRAN_USER_LOCALE="de_DE.UTF-8"

# Runs apt-get, waiting for the package system instead of failing when
# another apt run holds it: our own runs queue behind one lock of ours, and
# a lock held by anything else (the first minutes of a new machine often
# have one) is waited for up to ten minutes in all, however often apt gives
# up and is asked again (VALDRAN_APT_LOCK_WAIT seconds, 600 unless set).
# apt's output goes to the log as it comes, so a long install shows what it
# is doing.
valdran_apt_get() {
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # The waiting runs with our own lock held, so that only the time spent
    # on a foreign lock counts; sudo passes neither functions nor the
    # environment, so the loop and its bound go as arguments.
    $sudo flock /var/lib/apt/valdran-apt.lock bash -c "$(declare -f valdran_apt_get_locked); valdran_apt_get_locked \"\$@\"" \
        valdran_apt_get "${VALDRAN_APT_LOCK_WAIT:-600}" "$@"
}

# valdran_apt_get's loop, run as root under our own lock: $1 the seconds a
# foreign lock may be waited for, the rest apt-get's arguments.
valdran_apt_get_locked() {
    local bound="$1"
    shift
    local deadline=$((SECONDS + bound)) left rc log told=""
    log="$(mktemp "${TMPDIR:-/tmp}/valdran-apt.XXXXXX")" || return 1
    while :; do
        left=$((deadline - SECONDS))
        [ "$left" -lt 0 ] && left=0
        rc=0
        { env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>&1 | tee "$log"
          rc=${PIPESTATUS[0]}; } || true
        if [ "$rc" -eq 0 ]; then
            rm -f "$log"
            return 0
        fi
        if ! grep -q -e "Could not get lock" -e "Unable to acquire the dpkg frontend lock" \
                -e "Unable to lock directory" "$log" || [ "$SECONDS" -ge "$deadline" ]; then
            rm -f "$log"
            return "$rc"
        fi
        if [ -z "$told" ]; then
            echo "apt-get: the package system is busy; waiting up to $bound seconds in all" >&2
            told=1
        fi
        left=$((deadline - SECONDS))
        sleep "$(( left < 5 ? left : 5 ))"
    done
}

valdran_install_packages() {
    local missing=""
    for p in $VALDRAN_PACKAGES "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    valdran_apt_get update -q
    valdran_apt_get install -y -q --no-install-recommends $missing
}

# Makes the users' locale available (the package locales must be installed).
valdran_ensure_user_locale() {
    locale -a 2>/dev/null | grep -qix "de_DE\.utf-\?8" && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Generating the locale $VALDRAN_USER_LOCALE"
    if [ -f /etc/locale.gen ] && grep -q "^# *$VALDRAN_USER_LOCALE UTF-8" /etc/locale.gen; then
        $sudo sed -i "s/^# *$VALDRAN_USER_LOCALE UTF-8/$VALDRAN_USER_LOCALE UTF-8/" /etc/locale.gen
    elif ! grep -q "^$VALDRAN_USER_LOCALE UTF-8" /etc/locale.gen 2>/dev/null; then
        echo "$VALDRAN_USER_LOCALE UTF-8" | $sudo tee -a /etc/locale.gen > /dev/null
    fi
    $sudo locale-gen > /dev/null
}
