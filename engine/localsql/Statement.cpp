/*
 * Turns statement text into a Statement in two passes. Tokenize produces typed tokens ending with
 * one End token, and Parser reads them by recursive descent with one token of lookahead.
 * Conditions bind OR loosest, then AND, then NOT and parentheses. Parser writes its messages
 * through a reference to the caller's `error` string and keeps only the first one. Each message
 * carries a 1-based character position taken from the token's offset.
 */
#include "engine/localsql/Statement.h"

#include <cctype>
#include <cstdlib>

#include "base/AsciiCase.h"

namespace engine::localsql {

namespace {

struct Token {
    enum class Type { Name, Text, Number, Symbol, End } type;
    std::string value;
    // The 0-based offset of the token in the source text, used for error positions.
    size_t at;
};

bool NameChar(char c) {
    // Names may also contain '.', '$', '#' and any byte of 0x80 or above, so multibyte characters
    // stay inside a name.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool Tokenize(const std::string& s, std::vector<Token>& tokens, std::string& error) {
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '\'' || c == '"') {
            std::string value;
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= s.size()) {
                    // The position reported is the opening quote's.
                    error = "texto sem aspas de fechamento na posição " + std::to_string(i + 1);
                    return false;
                }
                if (s[j] == c && j + 1 < s.size() && s[j + 1] == c) value += s[++j];
                else if (s[j] == c) break;
                else value += s[j];
            }
            tokens.push_back({c == '\'' ? Token::Type::Text : Token::Type::Name, value, i});
            i = j + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   ((c == '-' || c == '.') && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // A number starts with a digit, or with '-' or '.' followed by a digit, and takes in
            // every following digit and dot. "1.2.3" is therefore one token, which strtod later
            // rejects.
            size_t j = i + 1;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            tokens.push_back({Token::Type::Number, s.substr(i, j - i), i});
            i = j;
        } else if (NameChar(c)) {
            size_t j = i;
            while (j < s.size() && NameChar(s[j])) ++j;
            tokens.push_back({Token::Type::Name, s.substr(i, j - i), i});
            i = j;
        } else if (c == '<' && i + 1 < s.size() && s[i + 1] == '>') {
            // "<>" is tested before the single symbols; a lone '<' or '>' falls through to the
            // unexpected-character error.
            tokens.push_back({Token::Type::Symbol, "<>", i});
            i += 2;
        } else if (c == '(' || c == ')' || c == '=' || c == '*' || c == ';') {
            tokens.push_back({Token::Type::Symbol, std::string(1, c), i});
            ++i;
        } else {
            error = std::string("caractere inesperado '") + c + "' na posição " + std::to_string(i + 1);
            return false;
        }
    }
    // The End token sits at the text's length, so an error at the end reports length + 1.
    tokens.push_back({Token::Type::End, "", s.size()});
    return true;
}

bool SameWord(const std::string& a, const char* b) { return base::SameTextIgnoringCase(a, b); }

class Parser {
public:
    Parser(std::vector<Token> tokens, std::string& error) : tokens_(std::move(tokens)), error_(error) {}

    // SELECT must be followed by '*'. The table name is a Name token, bare or double-quoted. WHERE
    // is optional, and so is a trailing ';', but any other token left over is an error.
    std::optional<Statement> statement() {
        Statement st;
        if (keyword("SELECT")) {
            st.kind = Statement::Kind::Select;
            if (!symbol("*")) return fail("esperado '*' depois de SELECT");
        } else if (keyword("DELETE")) {
            st.kind = Statement::Kind::Delete;
        } else {
            return fail("esperado SELECT ou DELETE");
        }
        if (!keyword("FROM")) return fail("esperado FROM");
        if (peek().type != Token::Type::Name) return fail("esperado o nome da tabela");
        st.table = next().value;
        if (keyword("WHERE")) {
            st.where = orCondition();
            if (!st.where) return std::nullopt;
        }
        // The result is ignored because the semicolon is optional.
        symbol(";");
        if (peek().type != Token::Type::End) return fail("texto inesperado");
        return st;
    }

private:
    const Token& peek() const { return tokens_[at_]; }
    // The cursor never moves past the final End token, so reading past the end keeps returning
    // End.
    const Token& next() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
    bool keyword(const char* word) {
        if (peek().type != Token::Type::Name || !SameWord(peek().value, word)) return false;
        next();
        return true;
    }
    bool symbol(const char* s) {
        if (peek().type != Token::Type::Symbol || peek().value != s) return false;
        next();
        return true;
    }
    std::nullopt_t fail(const std::string& what) {
        // Only the first message is kept, so failures reported while the recursion unwinds do not
        // overwrite the real cause.
        if (error_.empty()) error_ = what + " na posição " + std::to_string(peek().at + 1);
        return std::nullopt;
    }
    std::unique_ptr<Condition> failed(const std::string& what) {
        fail(what);
        return nullptr;
    }
    static std::unique_ptr<Condition> join(Condition::Kind kind, std::unique_ptr<Condition> l,
                                           std::unique_ptr<Condition> r) {
        auto c = std::make_unique<Condition>();
        c->kind = kind;
        c->left = std::move(l);
        c->right = std::move(r);
        return c;
    }

    // operand (word operand)*, joined from the left.
    std::unique_ptr<Condition> series(const char* word, Condition::Kind kind,
                                      std::unique_ptr<Condition> (Parser::*operand)()) {
        // Operands are joined from the left: a OR b OR c becomes Or(Or(a, b), c).
        auto left = (this->*operand)();
        while (left && keyword(word)) {
            auto right = (this->*operand)();
            if (!right) return nullptr;
            left = join(kind, std::move(left), std::move(right));
        }
        return left;
    }
    std::unique_ptr<Condition> orCondition() { return series("OR", Condition::Kind::Or, &Parser::andCondition); }
    std::unique_ptr<Condition> andCondition() { return series("AND", Condition::Kind::And, &Parser::unary); }
    // NOT binds tighter than AND, so NOT a AND b parses as And(Not(a), b).
    std::unique_ptr<Condition> unary() {
        if (keyword("NOT")) {
            auto inner = unary();
            return inner ? join(Condition::Kind::Not, std::move(inner), nullptr) : nullptr;
        }
        if (symbol("(")) {
            auto inner = orCondition();
            // When `inner` is null, the error is already set and null passes through.
            if (inner && !symbol(")")) return failed("esperado ')'");
            return inner;
        }
        return predicate();
    }
    std::unique_ptr<Condition> predicate() {
        if (peek().type != Token::Type::Name) return failed("esperado um nome de campo");
        auto c = std::make_unique<Condition>();
        c->field = next().value;
        if (keyword("IS")) {
            // NOT is optional between IS and NULL.
            c->kind = keyword("NOT") ? Condition::Kind::IsNotNull : Condition::Kind::IsNull;
            if (!keyword("NULL")) return failed("esperado NULL");
            return c;
        }
        if (symbol("=")) c->kind = Condition::Kind::Equal;
        else if (symbol("<>")) c->kind = Condition::Kind::NotEqual;
        else return failed("esperado IS, '=' ou '<>'");
        // A Name here, such as a bare word, is rejected as a literal.
        const Token& literal = next();
        if (literal.type == Token::Type::Text) {
            c->literalIsText = true;
            c->text = literal.value;
        } else if (literal.type == Token::Type::Number) {
            char* end = nullptr;
            c->number = std::strtod(literal.value.c_str(), &end);
            // strtod must consume the whole token, so "1.2.3" stops at the second dot and is
            // rejected.
            if (!end || *end) return failed("número inválido");
        } else {
            return failed("esperado um texto entre aspas ou um número");
        }
        return c;
    }

    std::vector<Token> tokens_;
    size_t at_ = 0;
    std::string& error_;
};

}  // namespace

std::optional<Statement> ParseStatement(const std::string& text, std::string& error) {
    // Cleared so that the first-message rule in Parser::fail applies to this parse only.
    error.clear();
    std::vector<Token> tokens;
    if (!Tokenize(text, tokens, error)) return std::nullopt;
    return Parser(std::move(tokens), error).statement();
}

}  // namespace engine::localsql
