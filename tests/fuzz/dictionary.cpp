// Writes the libFuzzer dictionary of the language: every statement form's start, every value function's call
// and special variable's name, from the language's own table, and the operators and directives.
#include "exec/language.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <cstdio>

// Gathers fixed tokens and the names in the language table into one word list, then writes each
// distinct, non-empty word as a quoted line to the file named by the single argument. It returns 2
// for a wrong argument count, 1 if the file can't be opened and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const Language& language = TheLanguage();
    QStringList words = {
        "#define ",    "#insert ", "#file ",  "//",       "/*",    "*/",        "#:",        "#[",    "#]",
        "{",           "}",        ";",       ",",        "\"",    "(",         ")",         "==",    "!=",
        ">=",          "<=",       "&&",      "||",       "!",     "++",        "--",        "+",     "-",
        "*",           "/",        "%",       "\\r\\n",   "goto ", "label:",    "else",      "break", "return",
        "int ",        "double ",  "string ", "strlist ", "var ",  "utf8",      "cutborder", "NULL",  "2147483647",
        "-2147483648", "1e308",    "0.5",     "00:00:00", "*.txt", "BlankSpace"};
    for (const StatementForm* form : language.statements()) {
        // Either pointer may be null, and a form with both adds two words.
        if (form->prefix) words << form->prefix;
        if (form->exactText) words << form->exactText;
    }
    for (const ValueFunctionForm* function : language.functions())
        words << QString::fromLatin1(function->callPrefix) << QString::fromLatin1(function->name) + '(';
    for (const SpecialVariable* variable : language.specials())
        words << variable->name;
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly)) return 1;
    QSet<QString> seen;
    for (const QString& word : words) {
        // Table words may repeat each other or the fixed tokens, so the first occurrence is
        // written and later ones are dropped.
        if (word.isEmpty() || seen.contains(word)) continue;
        seen.insert(word);
        QByteArray escaped;
        // Quote and backslash would end or alter a dictionary string, so each gets a backslash
        // before it. Other bytes, including those of UTF-8 sequences, are copied unchanged.
        for (const char c : word.toUtf8())
            escaped += c == '"' || c == '\\' ? QByteArray("\\") + c : QByteArray(1, c);
        out.write("\"" + escaped + "\"\n");
    }
    return 0;
}
