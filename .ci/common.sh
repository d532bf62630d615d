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
# have one) is waited for up to ten minutes.
valdran_apt_get() {
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    local try out rc
    for try in $(seq 1 120); do
        rc=0
        out="$($sudo flock /var/lib/apt/valdran-apt.lock env DEBIAN_FRONTEND=noninteractive \
            apt-get -o DPkg::Lock::Timeout=600 "$@" 2>&1)" || rc=$?
        if [ "$rc" -eq 0 ]; then
            [ -n "$out" ] && printf '%s\n' "$out"
            return 0
        fi
        case "$out" in
            *"Could not get lock"*|*"Unable to acquire the dpkg frontend lock"*|*"Unable to lock directory"*)
                [ "$try" = 1 ] && echo "apt-get: the package system is busy; waiting" >&2
                sleep 5 ;;
            *) printf '%s\n' "$out" >&2; return "$rc" ;;
        esac
    done
    printf '%s\n' "$out" >&2
    return 1
}

valdran_install_packages() {
    local missing=""
    for p in $VALDRAN_PACKAGES "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    valdran_apt_get update -qq
    valdran_apt_get install -y -qq --no-install-recommends $missing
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
