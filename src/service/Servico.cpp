// The service's start and stop events and the timer's tick.

#include "Dados.h"
#include "platform/ScopeExit.h"

void TcadMonitorCozimar::ServiceStart(bool& Started) { Started = inicializavariaveis(); }

void TcadMonitorCozimar::ServiceStop(bool& Stopped) {
    Gravalog("PAROU SERVICO");
    Stopped = true;
}

void TcadMonitorCozimar::TimerTimer() {
    Timer.SetEnabled(false);
    platform::ScopeExit religa([this] { Timer.SetEnabled(true); });
    Sincroniza();
}
