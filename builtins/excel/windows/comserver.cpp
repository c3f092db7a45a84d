#include "comserver.h"

#include "builtins/excel/automationvalues.h"
#include "runtime/localcodec.h"

#include <windows.h>

#include <objbase.h>

#include <QColor>
#include <QDateTime>
#include <QVariantList>
#include <cmath>
#include <limits>

namespace {

int environmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

std::wstring wide(const QString& text) {
    return text.toStdWString();
}

// A member as the forms write it: "Cells(int,int)", "SetVisible (bool Visible)", "Quit(void)", "Activate". The name
// is what IDispatch looks up; the parameter types, where given, say what kind of value each argument is passed as.
struct Signature {
    std::wstring name;
    QList<QByteArray> types; // "bool", "int", "QString", "QVariant", ...: the type's last word, without const or &
};

Signature signatureOf(const QByteArray& member) {
    Signature signature;
    const int open = member.indexOf('(');
    signature.name = wide(FromLocal8Bit((open < 0 ? member : member.left(open)).trimmed()));
    if (open < 0) return signature;
    const int close = member.lastIndexOf(')');
    const QByteArray inside = member.mid(open + 1, close > open ? close - open - 1 : -1).trimmed();
    if (inside.isEmpty() || inside == "void") return signature;
    for (QByteArray parameter : inside.split(',')) {
        parameter.replace('&', ' ').replace('*', ' ');
        const QList<QByteArray> words = parameter.simplified().split(' ');
        QByteArray type;
        for (const QByteArray& word : words)
            if (word != "const" && word != "conts") { // the first word that is no qualifier; a name may follow
                type = word;
                break;
            }
        signature.types.append(type);
    }
    return signature;
}

// The truth value a parameter declared bool receives: truth values, numbers (not 0) and the texts true and false.
bool truthOf(const QVariant& value) {
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("false")) return text == QLatin1String("true");
        bool number = false;
        const double n = text.toDouble(&number);
        return number && n != 0;
    }
    return value.toBool();
}

// An OLE date from a date and time: days since 1899-12-30, the time as a fraction of a day (after the point, also
// for days before 1899-12-30).
double oleDate(const QDateTime& when) {
    static const QDate origin(1899, 12, 30);
    const qint64 days = origin.daysTo(when.date());
    const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime fromOleDate(double date) {
    static const QDate origin(1899, 12, 30);
    const double days = std::trunc(date);
    const qint64 msecs = std::llround(std::fabs(date - days) * 86400000.0);
    return QDateTime(origin.addDays(static_cast<qint64>(days)), QTime(0, 0).addMSecs(static_cast<int>(msecs)));
}

bool sameName(const std::wstring& name, const wchar_t* other) {
    return CompareStringOrdinal(name.c_str(), -1, other, -1, TRUE) == CSTR_EQUAL;
}

// A script value as a COM value: numbers, truth values, texts, dates, a colour as the number the spreadsheet keeps
// (0xBBGGRR), an object of this link, a table as rows. False for what cannot be passed: an invalid colour, an object
// of another link.
bool toComValue(const QVariant& value, const ComLink& link, ComValue& out) {
    switch (value.userType()) {
    case QMetaType::UnknownType:
        out = ComValue();
        return true;
    case QMetaType::Bool:
        out = ComValue::of(value.toBool());
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out = ComValue::of(static_cast<std::int64_t>(value.toLongLong()));
        return true;
    case QMetaType::ULongLong:
        out = ComValue::of(value.toDouble());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        out = ComValue::of(value.toDouble());
        return true;
    case QMetaType::QColor: {
        const QColor colour = value.value<QColor>();
        if (!colour.isValid()) return false;
        out = ComValue::of(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
        return true;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        out = ComValue();
        out.kind = ComValue::Kind::Date;
        out.real = oleDate(value.toDateTime());
        return true;
    case QMetaType::QVariantList: {
        std::vector<std::vector<ComValue>> rows;
        for (const QVariant& row : value.toList()) {
            std::vector<ComValue> cells;
            for (const QVariant& cell : row.userType() == QMetaType::QVariantList ? row.toList() : QVariantList{row}) {
                ComValue converted;
                if (!toComValue(cell, link, converted)) return false;
                cells.push_back(std::move(converted));
            }
            rows.push_back(std::move(cells));
        }
        out = ComValue::ofRows(std::move(rows));
        return true;
    }
    default:
        break;
    }
    const AutomationObject object = AutomationObject::fromVariant(value);
    if (!object.isNull()) {
        const auto node = std::dynamic_pointer_cast<ComNode>(object.node());
        if (!node || node->link().get() != &link) return false;
        out = ComValue::ofObject(node->id());
        return true;
    }
    out = ComValue::of(wide(value.toString()));
    return true;
}

// A COM value as a script value: whole numbers as integers (a spreadsheet gives every number as a double), an
// object as an object value of its own node.
QVariant fromComValue(const ComValue& value, const std::weak_ptr<ComServer>& server,
                      const std::shared_ptr<ComLink>& link) {
    switch (value.kind) {
    case ComValue::Kind::Empty:
        return QVariant();
    case ComValue::Kind::Boolean:
        return QVariant(value.boolean);
    case ComValue::Kind::Integer:
        if (value.integer >= std::numeric_limits<int>::min() && value.integer <= std::numeric_limits<int>::max())
            return QVariant(static_cast<int>(value.integer));
        return QVariant(static_cast<qlonglong>(value.integer));
    case ComValue::Kind::Real:
        return NumberValue(value.real);
    case ComValue::Kind::Text:
        return QVariant(QString::fromStdWString(value.text));
    case ComValue::Kind::Date:
        return QVariant(fromOleDate(value.real));
    case ComValue::Kind::Object:
        return AutomationObject(std::make_shared<ComNode>(server, link, value.object)).asVariant();
    case ComValue::Kind::Rows: {
        QVariantList rows;
        for (const std::vector<ComValue>& row : value.rows) {
            QVariantList cells;
            for (const ComValue& cell : row)
                cells.append(fromComValue(cell, server, link));
            rows.append(QVariant(cells));
        }
        return rows;
    }
    }
    return QVariant();
}

} // namespace

// --- nodes ---------------------------------------------------------------------------------------------------

ComNode::~ComNode() {
    if (const std::shared_ptr<ComLink> link = link_.lock()) link->release(id_);
}

AutomationResult ComNode::invoke(const AutomationRequest& request) {
    const std::shared_ptr<ComServer> server = server_.lock();
    return server ? server->invoke(*this, request) : AutomationResult();
}

// --- the server ------------------------------------------------------------------------------------------------

ComServer::ComServer(Options options) : options_(options), wait_(std::make_shared<AutomationWait>(BoundedWait)) {}

ComServer::~ComServer() {
    *wait_ = BoundedWait; // whatever the last run lent is gone by now
    end();
}

ComLimits ComServer::limitsFromEnvironment() {
    ComLimits limits;
    limits.startMs = environmentNumber("RENDAVOXIL_OFFICE_START_MS", limits.startMs);
    limits.callMs = environmentNumber("RENDAVOXIL_OFFICE_CALL_MS", limits.callMs);
    return limits;
}

ComWait ComServer::comWait() const {
    const std::shared_ptr<AutomationWait> wait = wait_;
    return [wait](const std::function<bool()>& done, int limitMs) {
        switch ((*wait)(done, limitMs)) {
        case WaitResult::Done:
            return ComWaitResult::Done;
        case WaitResult::TimedOut:
            return ComWaitResult::TimedOut;
        default:
            return ComWaitResult::Stopped;
        }
    };
}

std::shared_ptr<AutomationNode> ComServer::control(const QString& name) {
    // The script thread joins the multithreaded apartment, as often as excelcall runs; the end of the run leaves it.
    const HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(entered) && (apartmentEntries_ == 0 || apartmentThread_ == GetCurrentThreadId())) {
        apartmentThread_ = GetCurrentThreadId();
        ++apartmentEntries_;
    } else if (SUCCEEDED(entered)) {
        CoUninitialize(); // another thread than the run's: it leaves at once
    }

    if (link_ && !link_->usable()) dropLink({});
    if (!link_) link_ = std::make_shared<ComLink>(options_.limits);
    const ComOutcome made = link_->create(wide(name), comWait());
    if (made.ok() && made.value.kind == ComValue::Kind::Object) {
        auto application = std::make_shared<ComNode>(weak_from_this(), link_, made.value.object);
        applications_.push_back(application);
        return application;
    }
    const ComFault fault = link_->takeFault();
    if (fault == ComFault::None && made.status == E_ABORT) {
        // A stop cut the start short: an application that answers nothing, so that no error is reported for it.
        return std::make_shared<ComNode>(weak_from_this(), std::weak_ptr<ComLink>(), 0);
    }
    // Not registered, not started in time, refused: excelcall reports that no application could be started.
    if (!link_->usable()) dropLink({});
    return nullptr;
}

void ComServer::setWait(AutomationWait wait) {
    *wait_ = std::move(wait);
}

LinkFault ComServer::takeFault() {
    LinkFault fault = pending_;
    pending_ = LinkFault::None;
    if (fault == LinkFault::None && link_) {
        switch (link_->takeFault()) {
        case ComFault::NotStarted:
            fault = LinkFault::NotStarted;
            break;
        case ComFault::Exited:
            fault = LinkFault::Exited;
            break;
        case ComFault::NotAnswering:
            fault = LinkFault::NotAnswering;
            break;
        case ComFault::None:
            break;
        }
    }
    if (fault != LinkFault::None && link_ && !link_->usable()) dropLink({}); // the next excelcall starts afresh
    return fault;
}

std::vector<ComCall> ComServer::quitCalls() const {
    std::vector<ComCall> calls;
    for (const std::shared_ptr<ComNode>& application : applications_) {
        if (application->quitAsked) continue;
        ComCall quit;
        quit.target = application->id();
        quit.member = L"Quit";
        calls.push_back(quit);
    }
    return calls;
}

void ComServer::dropLink(const std::vector<ComCall>& finalCalls) {
    if (!link_) return;
    link_->end(finalCalls, comWait());
    link_.reset();
    applications_.clear();
}

void ComServer::endRun(const std::vector<AutomationObject>& openWorkbooks) {
    if (link_) {
        // The workbooks still in the slots, first to third, closed without saving; then every application of
        // the run told to quit (the one excelcall made last, and any it replaced).
        std::vector<ComCall> calls;
        for (const AutomationObject& workbook : openWorkbooks) {
            const auto node = std::dynamic_pointer_cast<ComNode>(workbook.node());
            if (!node || node->link() != link_) continue;
            ComCall close;
            close.target = node->id();
            close.member = L"Close";
            close.arguments = {ComValue::of(false)};
            calls.push_back(close);
        }
        if (options_.lent && link_->usable()) {
            for (const ComCall& call : calls)
                link_->invoke(call, comWait());
        } else {
            const std::vector<ComCall> quits = quitCalls();
            calls.insert(calls.end(), quits.begin(), quits.end());
            dropLink(calls);
        }
    }
    if (apartmentEntries_ > 0 && apartmentThread_ == GetCurrentThreadId()) {
        for (; apartmentEntries_ > 0; --apartmentEntries_)
            CoUninitialize();
    }
}

void ComServer::end() {
    dropLink(quitCalls());
}

AutomationResult ComServer::invoke(ComNode& node, const AutomationRequest& request) {
    const std::shared_ptr<ComLink> link = node.link();
    if (!link || link != link_ || !link->usable()) return {};
    const Signature signature = signatureOf(request.member);

    ComCall call;
    call.target = node.id();
    call.member = signature.name;
    switch (request.kind) {
    case AutomationRequest::Call:
    case AutomationRequest::SubObject:
        call.kind = ComCall::Kind::Method;
        break;
    case AutomationRequest::Get:
        call.kind = ComCall::Kind::Get;
        break;
    case AutomationRequest::Set:
        call.kind = ComCall::Kind::Put;
        break;
    }
    for (int i = 0; i < request.arguments.size(); ++i) {
        ComValue value;
        const QByteArray type = i < signature.types.size() ? signature.types[i] : QByteArray();
        const QVariant& argument = request.arguments[i];
        if (type == "bool" || type == "Boolean") {
            value = ComValue::of(truthOf(argument));
        } else if (type == "int" || type == "long") {
            value = ComValue::of(argument.toInt());
        } else if (type == "QString") {
            value = ComValue::of(wide(argument.toString()));
        } else if (!toComValue(argument, *link, value)) {
            return {}; // a value the program cannot pass: an invalid colour, an object of another link
        }
        call.arguments.push_back(std::move(value));
    }
    const ComOutcome outcome = link->invoke(call, comWait());
    if (!outcome.ok()) return {};
    if (request.kind == AutomationRequest::Set) return {true, QVariant(), nullptr};
    if (request.kind == AutomationRequest::SubObject) {
        if (outcome.value.kind != ComValue::Kind::Object) return {};
        return {true, QVariant(), std::make_shared<ComNode>(weak_from_this(), link, outcome.value.object)};
    }
    if (sameName(signature.name, L"Quit")) node.quitAsked = true;
    return {true, fromComValue(outcome.value, weak_from_this(), link), nullptr};
}

std::shared_ptr<AutomationServer> CreateAutomationServer(bool lentAcrossRuns) {
    ComServer::Options options;
    options.limits = ComServer::limitsFromEnvironment();
    options.lent = lentAcrossRuns;
    return std::make_shared<ComServer>(options);
}

bool AutomationServerBuilt() {
    return true;
}
