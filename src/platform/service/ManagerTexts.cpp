/*
 * Gives the usage text its systemd wording: the manager's name and what install and uninstall do.
 */
#include "platform/service/ManagerTexts.h"

namespace platform::service {

const ManagerTexts& ServiceManagerTexts() {
    static const ManagerTexts texts{"systemd", "write and enable the unit cadMonitorCozimar.service",
                                    "disable and remove the unit"};
    return texts;
}

}  // namespace platform::service
