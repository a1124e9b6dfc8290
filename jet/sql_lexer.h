// Splits the text of a Jet SQL statement into tokens for the parser.
//
// Tokens: names (bare: a letter, _ or any non-ASCII character, then letters, digits, _ and non-ASCII
// characters; or anything but ] between square brackets), text literals between single quotes with ''
// standing for one quote, unsigned numbers (digits with an optional fraction and exponent), the
// parameter mark ?, and the symbols * , ( ) = ; + -. Blanks (space, tab, CR, LF) separate tokens and are
// otherwise ignored. Keywords are ordinary bare names here; the parser recognises them in any case.
// Positions count characters (Unicode code points) from 1, as an error message shows them. A text that
// does not split into tokens gives kInvalidArgument with "Syntax error at character N: ...".
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "jet/status.h"

namespace jet::sql {

struct Token {
  enum class Kind { Name, QuotedName, Text, Number, Parameter, Symbol, End };
  Kind kind = Kind::End;
  std::string text;        // the name, the literal's value (quotes removed), the number or the symbol
  std::size_t position = 0;  // 1-based character position of the token's first character
};

// The tokens of a statement, ending with an End token.
Result<std::vector<Token>> Tokenize(std::string_view sql);

// Describes a token for an error message: "'FROM'", "the text 'abc'", "the end of the statement".
std::string Describe(const Token& token);

// Names and keywords compare without regard to ASCII letter case, as Jet compares them.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);

}  // namespace jet::sql
