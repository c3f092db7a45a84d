#include "controlflow.h"

#include "exec/blockmap.h"
#include "expr/arithmetic.h"
#include "expr/arithmeticplan.h"
#include "expr/conditionplan.h"
#include "expr/conditions.h"
#include "expr/stepforms.h"
#include "expr/stringexpression.h"
#include "runtime/runcontext.h"
#include "runtime/wholetextpattern.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTime>
#include <limits>

namespace {

// Jumps name the statement to run next; the main loop's increment then lands on it.
void continueAt(RunContext& context, int target) {
    context.state.currentStatement = target - 1;
}

// The argument of a block or waiting statement, planned once.
struct ConditionArgument : StatementPlan {
    explicit ConditionArgument(ConditionPlan made) : plan(std::move(made)) {}
    ConditionPlan plan;
};
struct NumberArgument : StatementPlan {
    explicit NumberArgument(ArithmeticPlan made) : plan(std::move(made)) {}
    ArithmeticPlan plan;
};

bool condition(RunContext& context, const StatementMatch& statement) {
    const auto& argument = statement.planned<ConditionArgument>(
        [&] { return ConditionArgument(CompileCondition(context, statement.cap(1).trimmed())); });
    return EvalCondition(context, argument.plan);
}

int number(RunContext& context, const StatementMatch& statement) {
    const auto& argument = statement.planned<NumberArgument>(
        [&] { return NumberArgument(CompileArithmetic(context, statement.cap(1).trimmed())); });
    return EvalIntExpression(context, argument.plan);
}

// What a for statement's header says, from its text alone: its three parts, the declared variable and its
// start, and how the step changes the variable; the parts' plans.
struct ForHeader : StatementPlan {
    bool threeParts = false;
    QString init, condition, step; // trimmed
    bool declared = false;         // init declares an integer variable
    QString name;                  // the declared variable
    Variable* variable = nullptr;  // its slot
    // How the step changes the variable: x++ and the like, x = ..., or not at all.
    enum class Step { Counting, Assigned, Invalid } stepKind = Step::Invalid;
    bool stepNamesVariable = false; // the step changes the declared variable
    ArithmeticPlan start;           // the start expression
    ArithmeticPlan stepped;         // Counting: the step; Assigned: the expression after "="
    ConditionPlan holds;
};

ForHeader decideForHeader(RunContext& context, const QString& inside) {
    static const QRegularExpression declaration =
        CompileWholeTextPattern(R"(int\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+))");
    static const QRegularExpression assignment = CompileWholeTextPattern(R"(([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+))");
    ForHeader header;
    QStringList parts = inside.split(QLatin1Char(';'));
    header.threeParts = parts.size() == 3;
    if (!header.threeParts) return header;
    header.init = parts[0].trimmed();
    header.condition = parts[1].trimmed();
    header.step = parts[2].trimmed();
    const QRegularExpressionMatch declared = declaration.match(header.init);
    header.declared = declared.hasMatch();
    if (!header.declared) return header;
    header.name = declared.captured(1).trimmed();
    header.variable = context.variables.slot(header.name);
    header.start = CompileArithmetic(context, declared.captured(2).trimmed());
    if (MatchStep(header.step) != 0) {
        header.stepKind = ForHeader::Step::Counting;
        QString stepped = header.step;
        stepped.remove(QLatin1String("++")).remove(QLatin1String("--"));
        header.stepNamesVariable = stepped.trimmed() == header.name;
        header.stepped = CompileArithmetic(context, header.step);
    } else if (const QRegularExpressionMatch assigned = assignment.match(header.step); assigned.hasMatch()) {
        header.stepKind = ForHeader::Step::Assigned;
        header.stepNamesVariable = assigned.captured(1).trimmed() == header.name;
        header.stepped = CompileArithmetic(context, assigned.captured(2).trimmed());
    }
    header.holds = CompileCondition(context, header.condition);
    return header;
}

// The jump tables of the running list and the busy-wait counter, kept for the length of a run.
struct ControlFlowState : RunExtension {
    JumpTables jumpTables;
    QElapsedTimer busySince; // since the last pause of a while statement without a block
};

const BlockMap& blocks(RunContext& context) {
    return context.extension<ControlFlowState>().jumpTables.current(context.instructions);
}

// A while without a block re-runs its own statement; after each slice of such passes it pauses as long, so
// that a script waiting for something leaves the processor at least half the time, however slow a pass is.
constexpr qint64 kBusySliceMs = 2;

void yieldWhileBusy(RunContext& context) {
    QElapsedTimer& busy = context.extension<ControlFlowState>().busySince;
    if (!busy.isValid()) busy.start();
    if (busy.elapsed() < kBusySliceMs) return;
    context.pause(kBusySliceMs);
    busy.start();
}

// How long refresh waits for the rebuilt list before it carries on with the list it has.
constexpr int kRefreshPauseMs = 200;
constexpr int kRefreshWaitLimitMs = 3000;

} // namespace

void HandleBlockStart(RunContext&, const StatementMatch&) {}

void ContinueAfterIf(RunContext& context, bool holds) {
    const int i = context.state.currentStatement;
    const BlockMap& map = blocks(context);
    const int n = map.count();
    const bool block = i + 1 >= n || map.opensBlock(i + 1);
    if (holds) {
        continueAt(context, block ? i + 2 : i + 1);
        return;
    }
    const int thenEnd = block ? map.blockEnd(i) : i + 1;
    if (thenEnd < 0) {
        continueAt(context, n); // nothing to skip: past the end
        return;
    }
    const int after = thenEnd + 1;
    if (map.isElse(after)) {
        if (map.opensBlock(after + 1))
            continueAt(context, after + 2);
        else if (after + 1 < n)
            continueAt(context, after + 1);
        else
            continueAt(context, after);
        return;
    }
    continueAt(context, after);
}

void HandleIf(RunContext& context, const StatementMatch& statement) {
    ContinueAfterIf(context, condition(context, statement));
}

void HandleElse(RunContext& context, const StatementMatch&) {
    const int i = context.state.currentStatement;
    const BlockMap& map = blocks(context);
    if (i + 1 >= map.count()) return;
    if (map.opensBlock(i + 1))
        continueAt(context, map.blockEnd(i) + 1);
    else
        continueAt(context, i + 2);
}

void HandleBlockEnd(RunContext& context, const StatementMatch&) {
    const int i = context.state.currentStatement;
    const BlockMap& map = blocks(context);
    const int open = map.blockStart(i);
    if (open <= 0) return;
    const int header = open - 1;
    switch (map.headerKind(header)) {
    case HeaderKind::Loop: {
        RunState& state = context.state;
        const int key = state.loopKeys.indexOf(QStringLiteral("loop") + QString::number(header));
        if (key < 0) return; // the block was entered without its header (goto)
        if (--state.loopCounts[key] >= 1) continueAt(context, open + 1);
        return;
    }
    case HeaderKind::While:
    case HeaderKind::For:
        continueAt(context, header);
        return;
    case HeaderKind::None:
        return;
    }
}

void ContinueAfterWhile(RunContext& context, bool holds) {
    const int i = context.state.currentStatement;
    const BlockMap& map = blocks(context);
    if (map.opensBlock(i + 1)) {
        continueAt(context, holds ? i + 2 : map.blockEnd(i) + 1);
        return;
    }
    if (!holds) return;
    continueAt(context, i); // a busy wait on the condition
    yieldWhileBusy(context);
}

void HandleWhile(RunContext& context, const StatementMatch& statement) {
    ContinueAfterWhile(context, condition(context, statement));
}

bool LoopHasBlock(RunContext& context, const StatementMatch& statement) {
    const int i = context.state.currentStatement;
    const BlockMap& map = blocks(context);
    if (i + 1 < map.count() && !map.opensBlock(i + 1)) {
        context.ReportLineError(statement.text + QStringLiteral(" 该指令的下一行必须为{"));
        context.endRunNow();
        return false;
    }
    return true;
}

void EnterLoop(RunContext& context, int count) {
    const int i = context.state.currentStatement;
    RunState& state = context.state;
    const QString key = QStringLiteral("loop") + QString::number(i);
    const int at = state.loopKeys.indexOf(key);
    if (at >= 0) {
        state.loopCounts[at] = count;
    } else {
        state.loopKeys.append(key);
        state.loopCounts.append(count);
    }
    if (count < 1) continueAt(context, blocks(context).blockEnd(i) + 1);
}

void HandleLoop(RunContext& context, const StatementMatch& statement) {
    if (LoopHasBlock(context, statement)) EnterLoop(context, number(context, statement));
}

void HandleFor(RunContext& context, const StatementMatch& statement) {
    const ForHeader& header = statement.planned<ForHeader>([&] { return decideForHeader(context, statement.cap(1)); });
    if (!header.threeParts) {
        context.ReportLineError(statement.text + QStringLiteral(" for参数不正确"));
        return;
    }
    const QString &init = header.init, &step = header.step, &name = header.name;
    if (!header.declared) {
        context.ReportLineError(init + QStringLiteral(" 初始化不正确"));
        return;
    }

    // A loop variable that exists already means the closing brace brought the run back: a later pass. A part
    // that fails reports its error and the statement does nothing more (no jump).
    const ArgumentCheck check(context);
    Variable& variable = *header.variable;
    if (!variable.has(Variable::Integer)) {
        const int start = EvalIntExpression(context, header.start);
        if (check.failed()) return;
        IntStore::Set(variable, start);
    } else if (header.stepKind == ForHeader::Step::Invalid) {
        context.ReportLineError(step + QStringLiteral("表达式不正确"));
    } else if (!header.stepNamesVariable) {
        context.ReportLineError(init + QStringLiteral("变量需与") + step + QStringLiteral("一致"));
    } else if (header.stepKind == ForHeader::Step::Counting) {
        EvalIntExpression(context, header.stepped);
    } else {
        const int value = EvalIntExpression(context, header.stepped);
        IntStore::Set(variable, value);
    }
    if (check.failed()) return;

    const bool holds = EvalCondition(context, header.holds);
    if (check.failed()) return;
    ContinueAfterFor(context, holds, name, step);
}

void ContinueAfterFor(RunContext& context, bool holds, const QString& variable, const QString& step) {
    const int i = context.state.currentStatement;
    const BlockMap& map = blocks(context);
    if (i + 1 < map.count()) {
        if (!map.opensBlock(i + 1)) {
            context.ReportLineError(step + QStringLiteral("for指令下一条语句必须时{"));
        } else if (!holds) {
            context.intVars.remove(variable);
            continueAt(context, map.blockEnd(i) + 1);
        } else {
            continueAt(context, i + 2);
        }
    } else if (holds) {
        continueAt(context, i);
    }
}

void HandleBreak(RunContext& context, const StatementMatch&) {
    // Only a loop whose block holds the break is left; a loop that already ended above it is not, which
    // would jump back onto the break and repeat for ever.
    const BlockMap& map = blocks(context);
    const int header = map.enclosingLoop(context.state.currentStatement);
    if (header >= 0) continueAt(context, map.blockEnd(header) + 1);
}

void HandleReturn(RunContext& context, const StatementMatch&) {
    context.endRunNow();
}

void HandleGoto(RunContext& context, const StatementMatch& statement) {
    const int target = blocks(context).labelTarget(statement.cap(1).trimmed());
    if (target >= 0) continueAt(context, target);
}

void HandleMsleep(RunContext& context, const StatementMatch& statement) {
    const int milliseconds = number(context, statement);
    if (context.stopRequested()) return;
    if (milliseconds <= 1000) {
        context.pause(milliseconds);
        return;
    }
    // Long pauses are counted in steps of 50 ms that sleep 46 ms each.
    const qint64 steps = (static_cast<qint64>(milliseconds) + 49) / 50;
    context.pause(static_cast<int>(qMin<qint64>(steps * 46, std::numeric_limits<int>::max())));
}

void HandleTiming(RunContext& context, const StatementMatch& statement) {
    static const QRegularExpression clock = CompileWholeTextPattern(R"(\d{2}:\d{2}:\d{2})");
    const QString time = EvalStringExpression(context, statement.cap(1).trimmed()).trimmed();
    if (!clock.match(time).hasMatch()) {
        context.ReportLineError(time + QStringLiteral(" 时间格式不正确"));
        return;
    }
    const auto reached = [&time] { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) == time; };
    if (context.waitUntil(reached, -1) == WaitResult::Done) context.waitEnabled = false;
}

void HandleRefresh(RunContext& context, const StatementMatch& statement) {
    const int target = number(context, statement);
    // The jump is taken in the list as it was before the rebuild, however fast the receiver answers.
    const int generation = context.instructions.generation();
    const int count = context.instructions.count();
    context.emitter.refreshInstructions();
    if (target == 0) {
        // The run ends after the pause, during which the list is rebuilt.
        context.pause(kRefreshPauseMs);
        context.running = false;
        return;
    }
    // A number outside that list ends the run, also when the rebuilt list is longer.
    if (target - 1 < 0 || target - 1 >= count)
        continueAt(context, std::numeric_limits<int>::max());
    else
        continueAt(context, target - 1);

    // The pause of the language, and beyond it until the rebuilt list has arrived (a stop request, or a
    // receiver that never answers, ends the wait).
    if (context.pause(kRefreshPauseMs))
        context.waitUntil([&] { return context.instructions.generation() != generation; },
                          kRefreshWaitLimitMs - kRefreshPauseMs);
}

// clang-format off
constexpr StatementForm kIfStatement = StatementForm("if").startsWith("if(").pattern(R"(^if\((.*)\)$)")
    .handledBy(HandleIf).colour(HighlightRun::Condition, 1, "if");
constexpr StatementForm kElseStatement = StatementForm("else").exactly("else").handledBy(HandleElse)
    .colour(HighlightRun::Else, 1, "else");
constexpr StatementForm kGotoStatement = StatementForm("goto").startsWith("goto").pattern(R"(^goto\s+(.*)$)")
    .handledBy(HandleGoto).colour(HighlightRun::Jump, 1, "goto ");
constexpr StatementForm kMsleepStatement = StatementForm("msleep").startsWith("msleep(")
    .pattern(R"(^msleep\((.*)\)$)").handledBy(HandleMsleep).colour(HighlightRun::Command, 20, "msleep");
constexpr StatementForm kTimingStatement = StatementForm("timing").startsWith("timing(")
    .pattern(R"(^timing\((.+)\)$)").handledBy(HandleTiming).colour(HighlightRun::Command, 21, "timing");
constexpr StatementForm kForStatement = StatementForm("for").startsWith("for(").pattern(R"(^for\((.*)\)$)")
    .handledBy(HandleFor).colour(HighlightRun::Loop, 1, "for");
constexpr StatementForm kLoopStatement = StatementForm("loop").startsWith("loop(").pattern(R"(^loop\((.*)\)$)")
    .handledBy(HandleLoop).colour(HighlightRun::Loop, 3, "loop");
constexpr StatementForm kWhileStatement = StatementForm("while").startsWith("while(")
    .pattern(R"(^while\((.*)\)$)").handledBy(HandleWhile).colour(HighlightRun::Loop, 2, "while");
constexpr StatementForm kBreakStatement = StatementForm("break").exactly("break").handledBy(HandleBreak)
    .colour(HighlightRun::Jump, 2, "break;");
constexpr StatementForm kReturnStatement = StatementForm("return").exactly("return").handledBy(HandleReturn)
    .colour(HighlightRun::Jump, 3, "return;");
constexpr StatementForm kBlockEndStatement = StatementForm("block end").exactly("}").handledBy(HandleBlockEnd);
constexpr StatementForm kRefreshStatement = StatementForm("refresh").startsWith("refresh(")
    .pattern(R"(^refresh\((.+)\)$)").handledBy(HandleRefresh).colour(HighlightRun::Command, 8, "refresh");
constexpr StatementForm kBlockStartStatement = StatementForm("block start").exactly("{").handledBy(HandleBlockStart);
// clang-format on
