#include "preparedscript.h"

QStringList StatementTexts(const PreparedScript& script) {
    QStringList texts;
    texts.reserve(int(script.size()));
    for (const PreparedStatement& statement : script)
        texts.append(statement.text);
    return texts;
}

PreparedScript StatementsWithoutSource(const QStringList& texts) {
    PreparedScript script;
    script.reserve(size_t(texts.size()));
    for (const QString& text : texts)
        script.push_back({text, {}});
    return script;
}
