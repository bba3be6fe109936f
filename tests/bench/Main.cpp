// The project's benchmarks, one per mode: "import" (the default) times the order import under
// a backlog; "idle" times the idle cycle of a store with a long history, without and with the
// operator's check's index advice.

#include <cstdio>
#include <string>

int BenchDaImportacao();
int BenchDoCicloOcioso();

int main(int argc, char** argv) {
    const std::string modo = argc > 1 ? argv[1] : "import";
    if (modo == "import") return BenchDaImportacao();
    if (modo == "idle") return BenchDoCicloOcioso();
    std::fprintf(stderr, "usage: %s [import | idle]\n", argv[0]);
    return 2;
}
