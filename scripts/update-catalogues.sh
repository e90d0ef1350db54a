#!/bin/sh
# The texts marked in the sources, extracted by xgettext into po/couteau.pot, then merged by
# msgmerge into every po/LANGUAGE.po, where the new ones wait, untranslated or marked fuzzy, for
# their translation. The manual page's paragraphs, titles and examples, cut out of doc/couteau.1
# by po4a as po/man/po4a.cfg says, go the same way into po/man/couteau.1.pot and every
# po/man/LANGUAGE.po. `update-catalogues.sh --check` changes nothing and fails when
# po/couteau.pot is not what the sources give, or po/man/couteau.1.pot what the page gives.
#
# The function that marks a text tells how much room it has; xgettext writes that beside each
# message for its translators, and the catalogues' test holds every translation to it.
set -eu
cd "$(dirname "$0")/.."

extract() {
  find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
    xgettext --files-from=- --output="$1" --from-code=UTF-8 --language=C++ \
      --package-name=couteau --add-comments=TRANSLATORS: --add-location=file --keyword \
      --keyword='screenText:1,"Screen or paper, in code page 437: no longer than the French text. A run of # (with its point) is a number: keep each where it stands."' \
      --keyword='fixedText:1,"Screen or paper, in code page 437: exactly as long as the French text, so that what follows stands where it stood. A run of # (with its point) is a number: keep each where it stands."' \
      --keyword='lineText:1,"Screen, on a row of its own, in code page 437: up to 79 columns."' \
      --keyword='isAnswer:2c,3,"An answer typed at the keyboard: a lower-case letter, or a lower-case word, as the French one; the French answers are still taken, so no answer may be the French one of another."' \
      --keyword=translated:1 --keyword=translatedCount:1,2
}

# The template as xgettext writes it, but for the date it was made.
undated() {
  grep -v '^"POT-Creation-Date:' "$1"
}

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# Whether TEMPLATE is MADE but for its date; when not, says so, and how they differ.
current() {
  undated "$2" > "$folder/expected"
  if [ -f "$1" ] && undated "$1" | cmp -s - "$folder/expected"; then
    return 0
  fi
  echo "$1 is not what $3 gives: run scripts/update-catalogues.sh" >&2
  [ -f "$1" ] && undated "$1" | diff - "$folder/expected" >&2
  return 1
}

extract "$folder/couteau.pot"
if [ "${1:-}" = "--check" ]; then
  # The manual page's template as po4a cuts it, in a copy of the page and its catalogues.
  mkdir -p "$folder/page/doc" "$folder/page/po"
  cp doc/couteau.1 "$folder/page/doc"
  cp -R po/man "$folder/page/po"
  (cd "$folder/page" && po4a --quiet --no-translations po/man/po4a.cfg)
  status=0
  current po/couteau.pot "$folder/couteau.pot" "the sources" || status=1
  current po/man/couteau.1.pot "$folder/page/po/man/couteau.1.pot" "doc/couteau.1" || status=1
  exit $status
fi
if ! current po/couteau.pot "$folder/couteau.pot" "the sources" 2>/dev/null; then
  # Replaced only when a message changed, so that its date tells when.
  cp "$folder/couteau.pot" po/couteau.pot
fi
for po in po/*.po; do
  [ -f "$po" ] || continue
  msgmerge --quiet --update --backup=none --add-location=file "$po" po/couteau.pot
done
# po4a is made to look at the page whatever the files' times (--force), which a checkout sets
# in any order; its template is then kept when only its date changed.
cp po/man/couteau.1.pot "$folder/couteau.1.pot"
po4a --quiet --force --no-translations po/man/po4a.cfg
undated "$folder/couteau.1.pot" > "$folder/page-before"
if undated po/man/couteau.1.pot | cmp -s - "$folder/page-before"; then
  cp "$folder/couteau.1.pot" po/man/couteau.1.pot
fi
