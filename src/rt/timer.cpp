#include "rt/timer.h"

#include <QTimer>
#include <QtGlobal>
#include <cstdio>

#include "rt/panel.h"

namespace rt {

struct RepeatingTimer::Impl {
    QTimer timer;
};

RepeatingTimer::RepeatingTimer() : impl_(std::make_unique<Impl>()) {}

RepeatingTimer::~RepeatingTimer() = default;

void RepeatingTimer::start(int intervalMs, std::function<void()> fn)
{
    impl_->timer.stop();
    QObject::disconnect(&impl_->timer, nullptr, nullptr, nullptr);
    // Through runWhenIdle, so that a tick that comes while a handler runs
    // (a box of that handler is open) waits until the handler has returned.
    QObject::connect(&impl_->timer, &QTimer::timeout, [fn = std::move(fn)] { runWhenIdle(fn); });
    impl_->timer.start(intervalMs);
}

void RepeatingTimer::stop() { impl_->timer.stop(); }

namespace {

void criticalOnly(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

void keepQtNotesOffStandardError() { qInstallMessageHandler(criticalOnly); }

} // namespace rt
