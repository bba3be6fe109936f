/* Sends one control to a service and prints the state it reports back; Wine's sc and net cannot
 * pause or continue. Usage: ControlaServico NAME pause|continue|interrogate */
#include <windows.h>
#include <stdio.h>
#include <string.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    DWORD control = wcscmp(argv[2], L"pause") == 0      ? SERVICE_CONTROL_PAUSE
                    : wcscmp(argv[2], L"continue") == 0 ? SERVICE_CONTROL_CONTINUE
                                                        : SERVICE_CONTROL_INTERROGATE;
    SC_HANDLE manager = OpenSCManagerW(NULL, NULL, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceW(manager, argv[1], SERVICE_ALL_ACCESS) : NULL;
    SERVICE_STATUS status = {0};
    if (service == NULL || !ControlService(service, control, &status)) {
        fprintf(stderr, "ControlService failed: %lu\n", GetLastError());
        return 1;
    }
    printf("%lu\n", status.dwCurrentState);
    return 0;
}
