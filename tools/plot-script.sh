# plot-script.sh: what wgnuplot and zandovir-draw both do to a plot script before
# gnuplot sees it, sourced by both from their own folder.
#
# A script of the run holds the user's six lines, then "set title '<case label>"
# and "replot". The label fills a 112-character field, so the record ends with
# its blanks and has no closing apostrophe; an apostrophe of the title itself is
# written single. Gnuplot is given a copy in which that record is a proper
# gnuplot string: trailing blanks gone, apostrophes, quotes and backslashes
# escaped, closed, and shown as written (no enhanced-text markup: "T_0" stays
# "T_0"). Every other line keeps
# its place, so gnuplot's line numbers are the user's.

# The text of $1 as it stands inside a gnuplot string in apostrophes.
plot_quoted() { printf '%s' "$1" | sed "s/'/''/g"; }

# plot_copy SCRIPT COPY UTF8: writes gnuplot's copy of SCRIPT to COPY, in UTF-8
# when UTF8 is "yes" (the script's bytes are Windows code page 1252), else byte
# for byte. The title record is made a proper string and the user's pause lines
# become empty: the caller decides when the plot is shown, and a pause would
# stop a drawing nobody is watching. Fails when SCRIPT cannot be read.
plot_copy() {
  { cat <"$1" >"$2.text"; } 2>/dev/null || return 1
  if [ "$3" = yes ]; then
    # The five bytes code page 1252 leaves undefined become '?', so every script
    # converts and gnuplot is never given a mix of two encodings.
    tr '\201\215\217\220\235' '?????' <"$2.text" | iconv -f CP1252 -t UTF-8 >"$2.utf8" || return 1
    mv "$2.utf8" "$2.text" || return 1
  fi
  LC_ALL=C awk -v q="'" '
    NR == 7 && substr($0, 1, 11) == "set title " q {
      title = substr($0, 12); sub(/\r$/, "", title); sub(/ +$/, "", title)
      print "set title \"" escaped(title) "\" noenhanced"; next
    }
    /^[ \t]*pa(u(se?)?)?([ \t\r]|$)/ { print ""; next }
    { print }
    # A double-quoted gnuplot string of `text`: its quotes and backslashes as octal
    # escapes. (Doubled apostrophes in an apostrophe string fail where the title
    # starts or ends with one.)
    function escaped(text,    out, i, c) {
      out = ""
      for (i = 1; i <= length(text); ++i) {
        c = substr(text, i, 1)
        if (c == q) c = "\\047"; else if (c == "\"") c = "\\042"; else if (c == "\\") c = "\\134"
        out = out c
      }
      return out
    }' "$2.text" >"$2" || return 1
  rm -f "$2.text"
}

# plot_messages COPY SCRIPT DRIVER: copies gnuplot's messages from standard input
# to standard output, line by line as they come, with the copy's path replaced by
# the script's name as the user gave it ("T.gnu" line 3: ...), and a complaint
# about the caller's own commands after the script ("replot" with nothing to draw)
# put down to the end of the script.
plot_messages() {
  # The names go through the environment: awk -v would read their backslashes.
  PLOT_COPY="\"$1\"" PLOT_SCRIPT="\"$2\"" PLOT_DRIVER="\"$3\"" LC_ALL=C awk '
    BEGIN { copy = ENVIRON["PLOT_COPY"]; script = ENVIRON["PLOT_SCRIPT"]; driver = ENVIRON["PLOT_DRIVER"] }
    function swap(line, from, to,    at, out) {
      out = ""
      while ((at = index(line, from)) > 0) {
        out = out substr(line, 1, at - 1) to
        line = substr(line, at + length(from))
      }
      return out line
    }
    {
      line = swap($0, copy, script)
      if (index(line, driver " line ") > 0) {
        line = swap(line, driver, script ",")
        sub(/, line [0-9]+:/, ", after its last line:", line)
      }
      print line
      fflush()
    }'
}
