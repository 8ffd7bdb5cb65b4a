#!/usr/bin/env bash
# Prepares the machine for the Windows build (tools/windows_deps.sh): Debian's source
# packages become reachable through a sources file of our own, derived from the apt
# sources the machine already has (same archives, suites and components: the host's
# release and its updates), and the unpacking tools are installed. Only the Windows build
# needs this; tools/run.sh leaves the apt sources alone.
# Idempotent: when everything is present it prints nothing and changes nothing.
set -euo pipefail

sources=/etc/apt/sources.list.d/pulsewick-deb-src.sources
PACKAGES=(dpkg-dev)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# The host's release name: only its suites (bookworm, bookworm-updates, bookworm-security)
# are taken, so no third-party repository is asked for sources.
. /etc/os-release
codename=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}

# derived_sources: the deb822 stanzas of the machine's own "deb" entries, as "deb-src".
derived_sources() {
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$sources" ] && { cat "$f"; echo; }
    done
  } | awk -v codename="$codename" '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && types !~ /deb-src/ && uris != "" && suites != "") {
        n = split(suites, s, " "); kept = ""
        for (i = 1; i <= n; i++)
          if (s[i] == codename || index(s[i], codename "-") == 1) kept = kept " " s[i]
        if (kept != "") {
          printf "Types: deb-src\nURIs: %s\nSuites:%s\nComponents: %s\n", uris, kept, comps
          if (signed != "") printf "Signed-By: %s\n", signed
          print ""
        }
      }
      types = uris = suites = comps = signed = ""; enabled = 1
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    { key = $1; sub(/:$/, "", key); $1 = ""; sub(/^ +/, "") }
    key == "Types" { types = $0 } key == "URIs" { uris = $0 } key == "Suites" { suites = $0 }
    key == "Components" { comps = $0 } key == "Signed-By" { signed = $0 }
    key == "Enabled" && tolower($0) == "no" { types = "" }
    END { flush() }'
  # One-line entries of sources.list and *.list: "deb [options] URI SUITE COMPONENTS".
  { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } | awk -v codename="$codename" '
    $1 == "deb" {
      i = 2
      if ($2 ~ /^\[/) { opts = ""; while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) break; i++ }; i++ }
      uri = $i; suite = $(i + 1); comps = ""
      for (j = i + 2; j <= NF; j++) comps = comps " " $j
      if (suite == codename || index(suite, codename "-") == 1) {
        printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n", uri, suite, comps
        if (match(opts, /signed-by=[^] ]+/)) printf "Signed-By: %s\n", substr(opts, RSTART + 10, RLENGTH - 10)
        print ""
      }
    }'
}

wanted=$(derived_sources)
if [ -z "$wanted" ]; then
  echo "setup_windows: no Debian apt source for $codename to derive a deb-src entry from" >&2
  exit 1
fi
changed=0
if [ ! -f "$sources" ] || [ "$(cat "$sources")" != "$wanted" ]; then
  echo "setup_windows: Debian source packages through $sources"
  printf '%s\n' "$wanted" | $SUDO tee "$sources" >/dev/null
  changed=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ "$changed" -eq 1 ] || [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup_windows: installing ${missing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
