/*
 * Builds the report as text by walking the service numbers from 0, so the enum's values must run
 * without gaps up to kServiceCount.
 */
#include "platformreport.h"

#include "platform/platform.h"

QString PlatformReport(platform::Platform& desktop) {
    QString report = QStringLiteral("desktop: %1 (%2)\n")
                         .arg(QString::fromStdString(desktop.desktopName()),
                              desktop.hasDesktop() ? QStringLiteral("reached") : QStringLiteral("not reached"));
    for (int i = 0; i < platform::kServiceCount; ++i) {
        const auto service = static_cast<platform::Service>(i);
        // The label, colon included, is padded on the right to 13 characters; longer ones are not
        // cut.
        report += QStringLiteral("%1 %2\n")
                      .arg(QString::fromLatin1(platform::ServiceName(service)) + QLatin1Char(':'), -13)
                      .arg(QString::fromStdString(desktop.implementationOf(service)));
    }
    return report;
}
