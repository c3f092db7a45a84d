#include "automationobject.h"

#include "builtins/excel/callticket.h"

WaitResult BoundedWait(const std::function<bool()>& done, int timeoutMs) {
    return PollUntil(done, timeoutMs) ? WaitResult::Done : WaitResult::TimedOut;
}

bool AutomationObject::setControl(AutomationServer& server, const QString& name) {
    // Replaces the old object even when the name is unknown, so a failed call leaves the handle
    // null.
    node_ = server.control(name);
    return node_ != nullptr;
}

QVariant AutomationObject::dynamicCall(const QByteArray& member, const QVariantList& arguments) const {
    if (!node_) return QVariant();
    return node_->invoke({AutomationRequest::Call, member, arguments}).value;
}

AutomationObject AutomationObject::querySubObject(const QByteArray& member, const QVariantList& arguments) const {
    if (!node_) return AutomationObject();
    // A request that yields no object gives a null handle.
    return AutomationObject(node_->invoke({AutomationRequest::SubObject, member, arguments}).object);
}

QVariant AutomationObject::property(const QByteArray& name) const {
    if (!node_) return QVariant();
    return node_->invoke({AutomationRequest::Get, name, {}}).value;
}

bool AutomationObject::setProperty(const QByteArray& name, const QVariant& value) const {
    if (!node_) return false;
    return node_->invoke({AutomationRequest::Set, name, {value}}).ok;
}

QVariant AutomationObject::asVariant() const {
    return node_ ? QVariant::fromValue(*this) : QVariant();
}

AutomationObject AutomationObject::fromVariant(const QVariant& value) {
    // The type must match exactly; no conversion is tried.
    return value.userType() == qMetaTypeId<AutomationObject>() ? value.value<AutomationObject>() : AutomationObject();
}
