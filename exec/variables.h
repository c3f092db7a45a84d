// The statements that create and change variables: the five declarations, assignment, increment and
// decrement, and the three string-list statements.
#pragma once

#include "runtime/languageelements.h"

void HandleVarDeclaration(RunContext& context, const StatementMatch& statement);
void HandleStringDeclaration(RunContext& context, const StatementMatch& statement);
void HandleIntDeclaration(RunContext& context, const StatementMatch& statement);
void HandleDoubleDeclaration(RunContext& context, const StatementMatch& statement);
void HandleStrListDeclaration(RunContext& context, const StatementMatch& statement);
void HandleStrListAppend(RunContext& context, const StatementMatch& statement);
void HandleStrListRemoveAt(RunContext& context, const StatementMatch& statement);
void HandleStrListRemove(RunContext& context, const StatementMatch& statement);
void HandleAssignment(RunContext& context, const StatementMatch& statement);
void HandleIncrementDecrement(RunContext& context, const StatementMatch& statement);

// The forms, in the language's order: the five declarations, the list statements, assignment, increment.
extern const StatementForm kVarDeclaration, kStringDeclaration, kIntDeclaration, kDoubleDeclaration,
    kStrListDeclaration, kStrListAppend, kStrListRemoveAt, kStrListRemove, kAssignment, kIncrementDecrement;
