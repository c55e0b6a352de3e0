/*
 * Answers both requests by setting the controller's background state, where the last request
 * decides whether it is paused. Each request is also counted, so a repeated pause still shows.
 */
#include "platform/ostrel/BackgroundActivity.h"

namespace OstrelSim {
namespace {

constexpr uint8_t kPauseBackgroundActivity = 0x98;
constexpr uint8_t kResumeBackgroundActivity = 0x99;

void pause(Exchange &exchange)
{
    BackgroundActivity &state = exchange.device().controller->background;
    state.paused = true;
    state.hotPlugFlag = exchange.request().parameter;
    ++state.pauses;
    // Comes after the fields are set, so that the state saved is the new one.
    exchange.noteMemoryChanged();
}

void resume(Exchange &exchange)
{
    BackgroundActivity &state = exchange.device().controller->background;
    state.paused = false;
    state.hotPlugFlag = exchange.request().parameter;
    ++state.resumes;
    exchange.noteMemoryChanged();
}

} // namespace

void addBackgroundActivity(ResponderTable &table)
{
    // Both handlers use the device's controller without a test, so a kind added here must have
    // one.
    for (DeviceKind kind : {DeviceKind::ArrayController, DeviceKind::RemoteDevice}) {
        table.add(kind, RequestFamily::Bmic, kPauseBackgroundActivity, pause);
        table.add(kind, RequestFamily::Bmic, kResumeBackgroundActivity, resume);
    }
}

} // namespace OstrelSim
