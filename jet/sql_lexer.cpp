/*
 * Turns statement text into tokens in one forward pass. Run skips blanks, picks the token kind
 * from its first byte, reads bytes until that kind ends, and closes the list with an End token.
 * Advance is the only way forward, so the character count it keeps stays in step with the byte
 * offset and gives each token its 1-based position. The first piece that does not lex stops the
 * pass with an InvalidArgument status, and no tokens are returned.
 */
#include "jet/sql_lexer.h"

namespace jet::sql {
namespace {

// A UTF-8 continuation byte has the bit pattern 10xxxxxx, so counting only the other bytes counts
// code points.
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) {
  const auto b = static_cast<unsigned char>(c);
  // Every byte of 0x80 or more may start or continue a name, so all bytes of a multi-byte UTF-8
  // character, as in 编号, stay inside one Name token.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || b >= 0x80;
}
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c); }

class Lexer {
 public:
  explicit Lexer(std::string_view sql) : sql_(sql) {}

  Result<std::vector<Token>> Run() {
    std::vector<Token> tokens;
    while (true) {
      while (pos_ < sql_.size() && IsBlank(sql_[pos_])) Advance();
      Token token;
      // Example: in "编号 =" six bytes come before '=' but chars_ is 3 there, so '=' gets position
      // 4.
      token.position = chars_ + 1;
      if (pos_ >= sql_.size()) {
        token.kind = Token::Kind::End;
        tokens.push_back(std::move(token));
        return tokens;
      }
      const char c = sql_[pos_];
      if (IsNameStart(c)) {
        token.kind = Token::Kind::Name;
        while (pos_ < sql_.size() && IsNamePart(sql_[pos_])) token.text.push_back(Advance());
      } else if (c == '[') {
        token.kind = Token::Kind::QuotedName;
        Advance();
        while (pos_ < sql_.size() && sql_[pos_] != ']') token.text.push_back(Advance());
        if (pos_ >= sql_.size()) return Fail(token.position, "the name in brackets has no closing ']'");
        Advance();
        if (token.text.empty()) return Fail(token.position, "empty name []");
      } else if (c == '\'') {
        token.kind = Token::Kind::Text;
        Advance();
        while (true) {
          if (pos_ >= sql_.size()) return Fail(token.position, "the text has no closing quote");
          if (sql_[pos_] == '\'') {
            Advance();
            // A quote directly followed by another is one quote in the text ('it''s' gives it's);
            // any other quote closes the literal.
            if (pos_ < sql_.size() && sql_[pos_] == '\'') {
              token.text.push_back(Advance());  // '' is one quote inside the text
              continue;
            }
            break;
          }
          token.text.push_back(Advance());
        }
      } else if (IsDigit(c) || (c == '.' && pos_ + 1 < sql_.size() && IsDigit(sql_[pos_ + 1]))) {
        token.kind = Token::Kind::Number;
        while (pos_ < sql_.size() && IsDigit(sql_[pos_])) token.text.push_back(Advance());
        if (pos_ < sql_.size() && sql_[pos_] == '.') {
          token.text.push_back(Advance());
          while (pos_ < sql_.size() && IsDigit(sql_[pos_])) token.text.push_back(Advance());
        }
        if (pos_ < sql_.size() && (sql_[pos_] == 'e' || sql_[pos_] == 'E')) {
          // The exponent is taken only when digits follow the e and its optional sign: 2e3 is one
          // number, but in 2e the e stays unread and the check below rejects it.
          std::size_t look = pos_ + 1;
          if (look < sql_.size() && (sql_[look] == '+' || sql_[look] == '-')) ++look;
          if (look < sql_.size() && IsDigit(sql_[look])) {
            while (pos_ < look) token.text.push_back(Advance());
            while (pos_ < sql_.size() && IsDigit(sql_[pos_])) token.text.push_back(Advance());
          }
        }
        // Rejects 12abc instead of splitting it into a number and a name, and also 2e with no
        // exponent digits.
        if (pos_ < sql_.size() && IsNameStart(sql_[pos_]))
          return Fail(token.position, "a number runs into a name");
      } else if (c == '?') {
        token.kind = Token::Kind::Parameter;
        token.text = "?";
        Advance();
      } else if (c == '*' || c == ',' || c == '(' || c == ')' || c == '=' || c == ';' || c == '+' ||
                 c == '-') {
        token.kind = Token::Kind::Symbol;
        token.text = std::string(1, Advance());
      } else {
        std::string shown(1, c);
        return Fail(token.position, "unexpected character '" + shown + "'");
      }
      tokens.push_back(std::move(token));
    }
  }

 private:
  // Moves past one byte and keeps the character count (continuation bytes add no character).
  char Advance() {
    const char c = sql_[pos_++];
    if (!IsContinuation(static_cast<unsigned char>(c))) ++chars_;
    return c;
  }

  static Status Fail(std::size_t position, const std::string& what) {
    return Status::InvalidArgument("Syntax error at character " + std::to_string(position) + ": " + what);
  }

  std::string_view sql_;
  std::size_t pos_ = 0;
  std::size_t chars_ = 0;  // characters before pos_
};

}  // namespace

Result<std::vector<Token>> Tokenize(std::string_view sql) { return Lexer(sql).Run(); }

std::string Describe(const Token& token) {
  switch (token.kind) {
    case Token::Kind::Name:
      return "'" + token.text + "'";
    case Token::Kind::QuotedName:
      return "'[" + token.text + "]'";
    case Token::Kind::Text:
      return "the text '" + token.text + "'";
    case Token::Kind::Number:
      return "the number " + token.text;
    case Token::Kind::Parameter:
    case Token::Kind::Symbol:
      return "'" + token.text + "'";
    // End carries no text, so it leaves the switch and gets the fixed wording below.
    case Token::Kind::End:
      break;
  }
  return "the end of the statement";
}

// Only A to Z are folded, by adding 32; non-ASCII bytes must match exactly, so accented letters in
// names still compare with case.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace jet::sql
