// The photo push (not built yet: an empty step in its place in the cycle).

#include "Dados.h"

void TcadMonitorCozimar::EnviaFotos() {}
