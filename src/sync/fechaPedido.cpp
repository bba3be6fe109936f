// Order settlement (not built yet).

#include "Dados.h"

void TcadMonitorCozimar::fechaPedido(int32_t) {}
