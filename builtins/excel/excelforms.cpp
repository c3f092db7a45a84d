#include "excelforms.h"

#include "builtins/excel/automationvalues.h"
#include "builtins/excel/excelstate.h"
#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "runtime/localcodec.h"
#include "runtime/scriptpaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

QString evaluated(RunContext& context, const QString& argument) {
    return EvalStringExpression(context, argument.trimmed());
}

bool isFile(const QString& scriptPath) {
    // A directory does not count as a file.
    return QFileInfo(ToPlatformPath(scriptPath)).isFile();
}

// A script path as the spreadsheet program is given it: absolute, against the program's working folder (the one
// the existence tests read), so that the program does not look in a default folder of its own.
QString programPath(const QString& scriptPath) {
    return QDir::toNativeSeparators(QFileInfo(ToPlatformPath(scriptPath)).absoluteFilePath());
}

// "open": the argument is the path, then optionally the password and the write-reservation password, joined
// by " , " (written as one quoted text, since bare commas split arguments).
QString openWorkbook(RunContext& context, ExcelState& state, int slot, const QString& term,
                     const QString& pathAndPasswords) {
    QStringList parts = pathAndPasswords.split(QStringLiteral(" , "), Qt::KeepEmptyParts, Qt::CaseSensitive);
    while (parts.size() < 3)
        parts.append(QString());
    if (!isFile(parts[0])) {
        context.ReportLineError(term + QStringLiteral(" 文件路径不正确"));
        return QString();
    }
    if (state.workbooks.isNull()) { // excelcall got no collection to open into
        context.ReportLineError(term + QString::fromUtf8(kExcelCallFailedText));
        return QString();
    }
    state.workbookSlots[slot] =
        state.workbooks.querySubObject("Open(const QString&,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant)",
                                       {QVariant(programPath(parts[0])), QVariant(0), QVariant(false), QVariant(2),
                                        QVariant(parts[1]), QVariant(parts[2]), QVariant(true)});
    return state.workbookSlots[slot].isNull() ? QString() : kOne;
}

QString workbookCommand(RunContext& context, ExcelState& state, int slot, const QString& term, const QString& command) {
    // A reference, so the assignments below change the run's slot and not a copy.
    AutomationObject& workbook = state.workbookSlots[slot];
    const QString word = command.toLower();
    if (word == QLatin1String("add")) {
        if (state.workbooks.isNull()) {
            context.ReportLineError(term + QString::fromUtf8(kExcelCallFailedText));
            return kZero;
        }
        state.workbooks.dynamicCall("Add");
        // The slot takes the application's active workbook, so this has to follow Add directly,
        // while the new workbook is the active one.
        workbook = state.application.querySubObject("ActiveWorkBook");
        return kOne;
    }
    // Placed after "add", the one command here that can start from an empty slot.
    if (workbook.isNull()) return kZero;
    if (word == QLatin1String("close")) {
        // False closes without saving changes. Dropping the handle afterwards makes later commands
        // on this slot return "0" until it is filled again.
        workbook.dynamicCall("Close (Boolean)", {QVariant(false)});
        workbook = AutomationObject();
    } else if (word == QLatin1String("save")) {
        workbook.dynamicCall("Save()");
    } else {
        // Uses the command as the script wrote it; the lowercase copy serves the comparisons
        // alone.
        workbook.dynamicCall(ToLocal8Bit(command)); // any other workbook method, without arguments
    }
    return kOne;
}

QString workbookCommandWithArgument(RunContext& context, ExcelState& state, int slot, const QString& term,
                                    const QString& command, const QString& argument) {
    AutomationObject& workbook = state.workbookSlots[slot];
    const QString word = command.toLower();
    if (word == QLatin1String("open")) return openWorkbook(context, state, slot, term, argument);
    if (word == QLatin1String("saveas")) {
        const QString path = programPath(argument);
        if (!workbook.isNull()) workbook.dynamicCall("SaveAs(const QString&)", {QVariant(path)});
        // Whether a file stands there afterwards, whoever wrote it.
        return QFileInfo(path).isFile() ? kOne : kZero;
    }
    if (workbook.isNull()) return QString();
    if (word == QLatin1String("password"))
        workbook.setProperty("Password", QVariant(argument));
    else if (word == QLatin1String("writepassword"))
        workbook.setProperty("WritePassword", QVariant(argument));
    return QString();
}

} // namespace

QString ExcelCallValue(RunContext& context, const QString& term, const QString& arguments) {
    ExcelState& state = context.extension<ExcelState>();
    // Lowercased, so "Visible" and "VISIBLE" work too.
    const QString mode = evaluated(context, arguments).toLower();
    if (mode == QLatin1String("visible") || mode == QLatin1String("invisible")) {
        const bool visible = mode == QLatin1String("visible");
        AutomationObject application;
        AutomationServer* server = state.server(context);
        // The new application is built in a local handle, so the state receives either one that
        // answered or null.
        if (server && application.setControl(*server, QStringLiteral("Excel.Application"))) {
            application.dynamicCall("SetVisible (bool Visible)",
                                    {QVariant(QString::fromLatin1(visible ? "true" : "false"))});
            application.setProperty("DisplayAlerts", QVariant(visible));
            // An office that never answered leaves no application behind.
            if (server->takeFault() != LinkFault::None) application = AutomationObject();
        }
        // Assigned even when null: a failed start also drops the application of an earlier
        // excelcall.
        state.application = application;
    } else {
        // Does not return: an application from an earlier excelcall stays, and its workbook
        // collection is still refreshed below.
        context.ReportLineError(term + QStringLiteral(" 参数visible显示excel窗体,invisible不显示窗体"));
    }
    // A fault during the start was already taken from the server above, so it is reported here
    // with the general message.
    if (state.application.isNull()) {
        context.ReportLineError(term + QString::fromUtf8(kExcelCallFailedText));
        return kZero;
    }
    state.workbooks = state.application.querySubObject("WorkBooks");
    // Asked before the null test, because a fault also drops the application and reports its own
    // line error. A null collection without a fault gives "0" with no message.
    if (state.reportFault(context, term)) return kZero;
    return state.workbooks.isNull() ? kZero : kOne;
}

QString ExcelSetValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList& args = SplitArguments(context, arguments);
        if (args.size() != 2) return QString();
        const QString name = evaluated(context, args[0]);
        const QVariant value = TypedValue(evaluated(context, args[1]));
        return state.application.setProperty(ToLocal8Bit(name), value) ? kOne : kZero;
    });
}

QString ExcelQuitValue(RunContext& context, const QString& term, const QString&) {
    return WithApplication(context, term, [&](ExcelState& state) {
        state.application.dynamicCall("Quit(void)");
        // With the handle gone, WithApplication refuses the other forms until excelcall succeeds
        // again. The server itself stays for that call.
        state.application = AutomationObject();
        return kOne;
    });
}

QString WorkbookValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList& args = SplitArguments(context, arguments);
        const int slot = SlotOf(term);
        if (args.size() == 1) return workbookCommand(context, state, slot, term, evaluated(context, args[0]));
        if (args.size() == 2) {
            const QString command = evaluated(context, args[0]);
            const QString argument = evaluated(context, args[1]);
            return workbookCommandWithArgument(context, state, slot, term, command, argument);
        }
        return QString();
    });
}
