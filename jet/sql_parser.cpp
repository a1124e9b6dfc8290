/*
 * Parses a token list into a Statement by recursive descent. Run picks the routine from the first
 * keyword; each routine fills its statement struct while reading tokens in order, and Run then
 * allows one ; and requires the End token. Every routine returns false at the first mismatch after
 * Fail has recorded a message, the false travels up through the chained || conditions, and Run
 * turns that message into InvalidArgument. Parameter marks are numbered by a counter shared by all
 * routines, so their numbers follow their order in the text.
 */
#include "jet/sql_parser.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "jet/sql_lexer.h"

namespace jet::sql {
namespace {

// Words that cannot stand as bare names in these statements (in brackets they can).
constexpr std::string_view kReserved[] = {"select", "from", "where", "like", "insert", "into",
                                          "values", "update", "set", "delete"};

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Result<Statement> Run() {
    Statement statement;
    // Tokenize always ends the list with End, so Peek has a token even for an empty statement,
    // which fails here with "found the end of the statement".
    const Token& first = Peek();
    bool ok = false;
    if (IsKeyword(first, "select")) {
      ok = ParseSelect(statement);
    } else if (IsKeyword(first, "insert")) {
      ok = ParseInsert(statement);
    } else if (IsKeyword(first, "update")) {
      ok = ParseUpdate(statement);
    } else if (IsKeyword(first, "delete")) {
      ok = ParseDelete(statement);
    } else {
      ok = Fail(first, "expected SELECT, INSERT, UPDATE or DELETE");
    }
    if (ok) {
      // One trailing ; is allowed; anything after it, a second ; included, fails.
      if (IsSymbol(Peek(), ";")) Next();
      if (Peek().kind != Token::Kind::End) ok = Fail(Peek(), "unexpected text after the end of the statement");
    }
    if (!ok) return Status::InvalidArgument(std::move(error_));
    statement.parameter_count = parameters_;
    return statement;
  }

 private:
  const Token& Peek() const { return tokens_[index_]; }
  const Token& Next() {
    const Token& token = tokens_[index_];
    // Next never moves past the last token, the End, so Peek stays in range however often a
    // routine calls Next at the end.
    if (index_ + 1 < tokens_.size()) ++index_;
    return token;
  }

  static bool IsKeyword(const Token& token, std::string_view word) {
    return token.kind == Token::Kind::Name && EqualsAsciiNoCase(token.text, word);
  }
  static bool IsSymbol(const Token& token, std::string_view symbol) {
    return token.kind == Token::Kind::Symbol && token.text == symbol;
  }

  bool Fail(const Token& at, const std::string& what) {
    // Only the first message is kept, so the error names the token where parsing first stopped.
    if (error_.empty()) {
      error_ = "Syntax error at character " + std::to_string(at.position) + ": " + what + ", found " +
               Describe(at);
    }
    return false;
  }

  bool ExpectKeyword(std::string_view word) {
    if (!IsKeyword(Peek(), word)) {
      std::string upper(word);
      // Every word passed here is lowercase ASCII, so subtracting 32 gives its upper case: from
      // becomes FROM.
      for (char& c : upper) c = static_cast<char>(c - 32);
      return Fail(Peek(), "expected " + upper);
    }
    Next();
    return true;
  }

  bool ExpectSymbol(std::string_view symbol) {
    if (!IsSymbol(Peek(), symbol)) return Fail(Peek(), "expected '" + std::string(symbol) + "'");
    Next();
    return true;
  }

  bool ParseName(const char* what, std::string* name, std::size_t* position = nullptr) {
    const Token& token = Peek();
    if (token.kind == Token::Kind::Name) {
      // A bare reserved word is refused as a name, so SELECT * FROM where fails, while [where] is
      // a QuotedName and passes.
      for (std::string_view word : kReserved) {
        if (EqualsAsciiNoCase(token.text, word))
          return Fail(token, std::string("expected ") + what + " (a reserved word needs [brackets])");
      }
    } else if (token.kind != Token::Kind::QuotedName) {
      return Fail(token, std::string("expected ") + what);
    }
    *name = token.text;
    if (position) *position = token.position;
    Next();
    return true;
  }

  bool ParseOperand(Operand* operand) {
    const Token& token = Peek();
    // For a signed number the position is the sign's, so -5 is reported where its - stands.
    operand->position = token.position;
    if (token.kind == Token::Kind::Parameter) {
      operand->is_parameter = true;
      operand->parameter = parameters_++;
      Next();
      return true;
    }
    if (token.kind == Token::Kind::Text) {
      operand->literal = Value::FromText(token.text);
      Next();
      return true;
    }
    bool negative = false;
    // The lexer reads numbers unsigned; a leading + or - is folded into the digits here, and the
    // next token must be a number, so - ? and -'a' fail.
    if (IsSymbol(token, "+") || IsSymbol(token, "-")) {
      negative = token.text == "-";
      Next();
      if (Peek().kind != Token::Kind::Number) return Fail(Peek(), "expected a number after the sign");
    }
    if (Peek().kind == Token::Kind::Number) {
      const std::string digits = (negative ? "-" : "") + Peek().text;
      // Any '.', 'e' or 'E' makes the literal a Double; otherwise it is first tried as a long
      // long.
      const bool integral = digits.find_first_of(".eE") == std::string::npos;
      errno = 0;
      if (integral) {
        char* end = nullptr;
        const long long v = std::strtoll(digits.c_str(), &end, 10);
        // strtoll sets ERANGE when the digits overflow: 9223372036854775808 falls through and
        // becomes the Double 9.223372036854776e18.
        if (errno == 0) {
          operand->literal = Value::FromInt(v);
          Next();
          return true;
        }
        errno = 0;  // too large for an integer: keep it as a double
      }
      char* end = nullptr;
      const double d = std::strtod(digits.c_str(), &end);
      // A number beyond double range, such as 1e400, fails here instead of being stored as
      // infinity.
      if (errno == ERANGE) return Fail(Peek(), "number out of range");
      operand->literal = Value::FromDouble(d);
      Next();
      return true;
    }
    return Fail(token, "expected a value ('text', a number or ?)");
  }

  bool ParseCondition(Condition* condition) {
    // A condition is always column first, then = or LIKE, then one operand; a value cannot stand
    // on the left.
    if (!ParseName("a column name", &condition->column, &condition->column_position)) return false;
    if (IsSymbol(Peek(), "=")) {
      condition->op = Condition::Op::Equal;
    } else if (IsKeyword(Peek(), "like")) {
      condition->op = Condition::Op::Like;
    } else {
      return Fail(Peek(), "expected '=' or LIKE");
    }
    Next();
    return ParseOperand(&condition->value);
  }

  bool ParseSelect(Statement& statement) {
    SelectStatement select;
    Next();  // SELECT
    if (IsSymbol(Peek(), "*")) {
      select.all_columns = true;
      Next();
    } else {
      do {
        std::string column;
        std::size_t position = 0;
        if (!ParseName("a column name or *", &column, &position)) return false;
        select.columns.push_back(std::move(column));
        select.column_positions.push_back(position);
      } while (IsSymbol(Peek(), ",") && (Next(), true));
    }
    if (!ExpectKeyword("from") || !ParseName("a table name", &select.table, &select.table_position)) return false;
    // WHERE is optional only here; UPDATE and DELETE demand it through ExpectKeyword.
    if (IsKeyword(Peek(), "where")) {
      Next();
      select.has_where = true;
      if (!ParseCondition(&select.where)) return false;
    }
    statement.body = std::move(select);
    return true;
  }

  bool ParseInsert(Statement& statement) {
    InsertStatement insert;
    Next();  // INSERT
    if (!ExpectKeyword("into") || !ParseName("a table name", &insert.table, &insert.table_position) || !ExpectSymbol("("))
      return false;
    do {
      std::string column;
      std::size_t position = 0;
      if (!ParseName("a column name", &column, &position)) return false;
      insert.columns.push_back(std::move(column));
      insert.column_positions.push_back(position);
    } while (IsSymbol(Peek(), ",") && (Next(), true));
    if (!ExpectSymbol(")") || !ExpectKeyword("values") || !ExpectSymbol("(")) return false;
    // Kept to point the count error at the first value; the reference stays valid because tokens_
    // never changes after construction.
    const Token& first_value = Peek();
    do {
      Operand value;
      if (!ParseOperand(&value)) return false;
      insert.values.push_back(std::move(value));
    } while (IsSymbol(Peek(), ",") && (Next(), true));
    if (!ExpectSymbol(")")) return false;
    // Checked after the whole list and its ')' are read: INSERT INTO t (a, b) VALUES (1) fails
    // here, naming 2 columns and 1 value.
    if (insert.values.size() != insert.columns.size()) {
      return Fail(first_value, "the statement names " + std::to_string(insert.columns.size()) +
                                   " columns but gives " + std::to_string(insert.values.size()) +
                                   " values");
    }
    statement.body = std::move(insert);
    return true;
  }

  bool ParseUpdate(Statement& statement) {
    UpdateStatement update;
    Next();  // UPDATE
    if (!ParseName("a table name", &update.table, &update.table_position) || !ExpectKeyword("set")) return false;
    do {
      Assignment assignment;
      if (!ParseName("a column name", &assignment.column, &assignment.column_position) ||
          !ExpectSymbol("=") || !ParseOperand(&assignment.value))
        return false;
      update.assignments.push_back(std::move(assignment));
    } while (IsSymbol(Peek(), ",") && (Next(), true));
    if (!ExpectKeyword("where") || !ParseCondition(&update.where)) return false;
    statement.body = std::move(update);
    return true;
  }

  bool ParseDelete(Statement& statement) {
    DeleteStatement remove;
    Next();  // DELETE
    if (!ExpectKeyword("from") || !ParseName("a table name", &remove.table, &remove.table_position) || !ExpectKeyword("where") ||
        !ParseCondition(&remove.where))
      return false;
    statement.body = std::move(remove);
    return true;
  }

  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  int parameters_ = 0;
  std::string error_;
};

}  // namespace

// Lexing errors pass through unchanged, so both kinds of failure carry the same "Syntax error at
// character N" form.
Result<Statement> Parse(std::string_view sql) {
  Result<std::vector<Token>> tokens = Tokenize(sql);
  if (!tokens.ok()) return tokens.status();
  return Parser(std::move(tokens).value()).Run();
}

}  // namespace jet::sql
