/*
 * Words a line error, counting statements from 1: index 0 gives 第1行.
 */
#include "runevents.h"

QString LineError::text() const {
    return QStringLiteral("第") + QString::number(statementIndex + 1) + QStringLiteral("行有误：") + message;
}
