// The product catalogue push (not built yet: an empty step in its place in the cycle).

#include "Dados.h"

void TcadMonitorCozimar::EnviaProdutos() {}
