// The project's benchmarks, one per mode: "import" (the default) times the order import under
// a backlog; "idle" times the idle cycle of a store with a long history, without and with the
// operator's check's index advice; "backlog" runs the service executable against backlogs of
// each kind; "wan" runs it behind a slow online link, this build against another one.

#include <cstdio>
#include <string>

int BenchDaImportacao();
int BenchDoCicloOcioso();
int BenchDoAcumulo();
int BenchDoEnlaceLento(const std::string& outraVersao);

int main(int argc, char** argv) {
    const std::string modo = argc > 1 ? argv[1] : "import";
    if (modo == "import") return BenchDaImportacao();
    if (modo == "idle") return BenchDoCicloOcioso();
    if (modo == "backlog") return BenchDoAcumulo();
    if (modo == "wan") return BenchDoEnlaceLento(argc > 2 ? argv[2] : "");
    std::fprintf(stderr, "usage: %s [import | idle | backlog | wan [OTHER_EXECUTABLE]]\n", argv[0]);
    return 2;
}
