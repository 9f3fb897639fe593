# plot-script.sh: what wgnuplot and zandovir-draw both do to a plot script and to
# gnuplot, sourced by both from their own folder.
#
# A script of the run holds the user's six lines, then its two records: the title
# record, "set title '" and the case label in its 112-character field (trailing
# blanks and all, no closing apostrophe, each apostrophe of the label written
# twice), and "replot". Those two records end the script, whatever the user's
# lines are: that is where the title record is looked for. Gnuplot is given a copy
# in which the title record is a closed string that gnuplot takes as text only
# (every character that could end it or run a command written as an escape),
# without the field's blanks, with its control characters shown as \xNN, and
# drawn as written (no enhanced-text markup: "T_0" stays "T_0"). Every other line
# keeps its place, so gnuplot's line numbers are the user's.
#
# Nothing of a case reaches the terminal raw: gnuplot's messages and a page drawn
# in the terminal pass through plot_shown first.

# The text of $1 as it stands inside a gnuplot string in apostrophes.
plot_quoted() { printf '%s' "$1" | sed "s/'/''/g"; }

# The awk function shown(text): `text` with its control characters as \xNN: every
# byte below 0x20 but the line feed, DEL, and, where the awk variable c1 is "yes",
# 0x80 to 0x9F, which a terminal outside UTF-8 takes as controls; where c1 is
# "ascii", every byte from 0x80 on. Needs LC_ALL=C and plot_bytes() run in BEGIN.
PLOT_SHOWN_AWK='
  function plot_bytes(    i) { for (i = 1; i < 256; ++i) plot_byte[sprintf("%c", i)] = i }
  function shown(text,    out, i, c, b) {
    out = ""
    for (i = 1; i <= length(text); ++i) {
      c = substr(text, i, 1); b = plot_byte[c]
      if ((b < 32 && c != "\n") || b == 127 || (c1 == "yes" && b >= 128 && b < 160) || (c1 == "ascii" && b >= 128))
        c = sprintf("\\x%02X", b)
      out = out c
    }
    return out
  }'

# plot_shown C1: copies standard input to standard output with its control
# characters shown as \xNN (C1: "yes", "no" or "ascii", as for shown()).
plot_shown() {
  LC_ALL=C awk -v c1="$1" "$PLOT_SHOWN_AWK"'
    BEGIN { plot_bytes() }
    { print shown($0); fflush() }'
}

# plot_copy SCRIPT COPY UTF8: writes gnuplot's copy of SCRIPT to COPY, in UTF-8
# when UTF8 is "yes" (the script's bytes are Windows code page 1252), else byte
# for byte. The title record is made a proper string and the user's pause lines
# become empty: the caller decides when the plot is shown, and a pause would
# stop a drawing nobody is watching. In the UTF-8 copy a user line that sets the
# encoding ("set encoding cp1252", "se enc cp1252", ...) sets utf8 instead: the
# bytes it described are UTF-8 now, and the script's word would otherwise undo
# the caller's. Fails when SCRIPT cannot be read.
plot_copy() {
  { cat <"$1" >"$2.text"; } 2>/dev/null || return 1
  if [ "$3" = yes ]; then
    # The five bytes code page 1252 leaves undefined become '?', so every script
    # converts and gnuplot is never given a mix of two encodings.
    tr '\201\215\217\220\235' '?????' <"$2.text" | iconv -f CP1252 -t UTF-8 >"$2.utf8" || return 1
    mv "$2.utf8" "$2.text" || return 1
  fi
  # Outside UTF-8 the bytes 0x80 to 0x9F of the title stay code page 1252 bytes,
  # which the terminal would take as controls.
  c1=no
  [ "$3" = yes ] || c1=yes
  # Two passes: the first finds the last two records, the second copies.
  LC_ALL=C awk -v q="'" -v c1="$c1" -v utf8="$3" "$PLOT_SHOWN_AWK"'
    BEGIN { plot_bytes() }
    FNR == NR { last = FNR; before = previous; previous = $0; next }
    FNR == 1 {
      sub(/\r$/, "", previous)
      titled = previous == "replot" && substr(before, 1, 11) == "set title " q
    }
    titled && FNR == last - 1 {
      title = substr($0, 12); sub(/\r$/, "", title); sub(/ +$/, "", title)
      gsub(q q, q, title)
      print "set title \"" octal(shown(title)) "\" noenhanced"; next
    }
    /^[ \t]*pa(u(se?)?)?([ \t\r]|$)/ { print ""; next }
    # "se[t] enc[oding] [name]" at the start of a line, the name a word or a string;
    # what follows it (a comment, "; more") and the line end stay.
    utf8 == "yes" && match($0, /^[ \t]*set?[ \t]+enc(o(d(i(ng?)?)?)?)?([ \t]+("[^"]*"|\047[^\047]*\047|[^ \t;#\r"\047]+))?/) {
      rest = substr($0, RLENGTH + 1)
      if (rest == "" || rest ~ /^[ \t;#\r]/) { print "set encoding utf8" rest; next }
    }
    { print }
    # A double-quoted gnuplot string of `text`: every byte but letters, digits,
    # blanks and . , : ( ) / _ - as an octal escape, so that no quote ends it, no
    # backquote or at sign is ever seen by gnuplot, and the text is as written.
    # (A string in apostrophes cannot start with one, nor hold two in a row.)
    function octal(text,    out, i, c) {
      out = ""
      for (i = 1; i <= length(text); ++i) {
        c = substr(text, i, 1)
        out = out (c ~ /[A-Za-z0-9 .,:()\/_-]/ ? c : sprintf("\\%03o", plot_byte[c]))
      }
      return out
    }' "$2.text" "$2.text" >"$2" || return 1
  rm -f "$2.text"
}

# plot_messages COPY SCRIPT DRIVER C1: copies gnuplot's messages from standard
# input to standard output, line by line as they come, with the copy's path
# replaced by the script's name as the user gave it ("T.gnu" line 3: ...), a
# complaint about the caller's own commands after the script ("replot" with
# nothing to draw) put down to the end of the script, and control characters shown
# as \xNN (C1 as for shown()).
plot_messages() {
  # The names go through the environment: awk -v would read their backslashes.
  PLOT_COPY="\"$1\"" PLOT_SCRIPT="\"$2\"" PLOT_DRIVER="\"$3\"" LC_ALL=C awk -v c1="$4" "$PLOT_SHOWN_AWK"'
    BEGIN { copy = ENVIRON["PLOT_COPY"]; script = ENVIRON["PLOT_SCRIPT"]; driver = ENVIRON["PLOT_DRIVER"]; plot_bytes() }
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
      print shown(line)
      fflush()
    }'
}

# plot_run DRIVER COPY SCRIPT WORK C1: runs gnuplot on DRIVER, its output on file
# descriptor 3, its messages through plot_messages on standard output; succeeds
# when gnuplot did. Gnuplot's status comes back from the far side of the pipe
# through WORK/status.
plot_run() {
  rm -f "$4/status"
  { gnuplot "$1" </dev/null 2>&1 >&3 3>&-; echo $? >"$4/status"; } | plot_messages "$2" "$3" "$1" "$5"
  [ "$(cat "$4/status" 2>/dev/null)" = 0 ]
}

# plot_signals: a signal ends the caller as a shell's own death by it would be
# told: 128 and the signal's number (HUP 129, INT 130, TERM 143), after the EXIT
# trap has cleaned up.
plot_signals() {
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}
