// What the tests read out of the project's Markdown pages and the program's tables:
// the fenced block a page marks as checked, and one 24-column number field.
#pragma once

#include <cstdlib>
#include <string>

namespace zandovir::test {

// The fenced block that follows "<!-- checked: NAME -->" in `page`, its last line
// ended by LF; "" if there is none.
inline std::string checkedBlock(const std::string& page, const std::string& name) {
  const std::size_t marker = page.find("<!-- checked: " + name + " -->");
  if (marker == std::string::npos) return "";
  const std::size_t fence = page.find("```", marker);
  if (fence == std::string::npos) return "";
  const std::size_t body = page.find('\n', fence) + 1;
  const std::size_t end = page.find("\n```", body);
  if (end == std::string::npos) return "";
  return page.substr(body, end - body + 1);
}

// One 24-column field as the tables hold it, read by its own rule: a sign and three
// digits at the end without a letter before them are the exponent.
inline double tableField(const std::string& field) {
  std::string text = field.substr(field.find_first_not_of(' '));
  const std::size_t n = text.size();
  if (n > 4 && (text[n - 4] == '+' || text[n - 4] == '-') && text[n - 5] >= '0' && text[n - 5] <= '9') {
    text = text.substr(0, n - 4) + "E" + text.substr(n - 4);
  }
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace zandovir::test
