#include "app/doctor_report.h"

#include "app/hand_over.h"
#include "doctor/doctor.h"
#include "text/gbk_literal.h"

namespace talvane {

namespace {

void DoctorWorker(AppState& app, const DoctorSetup& setup, const std::stop_token& stop) {
  DoctorReport report = RunDoctor(setup, stop);
  HandOverFromSlot(app, kDoctorSlot, stop, [&app, report = std::move(report)] {
    app.ui().ShowMessage(DoctorReportText(report), GBK("故障诊断"), MessageBoxKind::Ok, app.main.window);
  });
}

}  // namespace

void DoctorMenuItemChosen(AppState& app) {
  DoctorSetup setup;
  setup.programDir = app.ProgramDir;
  // The game folder as the program finds it, so that the report says by what.
  setup.findGameRoot = app.services.findGameRoot;
  app.workers.StartInSlot(kDoctorSlot, [&app, setup](std::stop_token stop) { DoctorWorker(app, setup, stop); });
}

}  // namespace talvane
