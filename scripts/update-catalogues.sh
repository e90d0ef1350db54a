#!/bin/sh
# The texts marked in the sources, extracted by xgettext into po/couteau.pot, then merged by
# msgmerge into every po/LANGUAGE.po, where the new ones wait, untranslated or marked fuzzy, for
# their translation. `update-catalogues.sh --check` changes nothing and fails when
# po/couteau.pot is not what the sources give.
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
extract "$folder/couteau.pot"
undated "$folder/couteau.pot" > "$folder/expected"
if [ -f po/couteau.pot ] && undated po/couteau.pot | cmp -s - "$folder/expected"; then
  [ "${1:-}" = "--check" ] && exit 0
elif [ "${1:-}" = "--check" ]; then
  echo "po/couteau.pot is not what the sources give: run scripts/update-catalogues.sh" >&2
  [ -f po/couteau.pot ] && undated po/couteau.pot | diff - "$folder/expected" >&2
  exit 1
else
  # Replaced only when a message changed, so that its date tells when.
  cp "$folder/couteau.pot" po/couteau.pot
fi
for po in po/*.po; do
  [ -f "$po" ] || continue
  msgmerge --quiet --update --backup=none --add-location=file "$po" po/couteau.pot
done
