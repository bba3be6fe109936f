/*
 * Gives the usage text its Windows wording: the Service Control Manager's name and what install
 * and uninstall do.
 */
#include "platform/service/ManagerTexts.h"

namespace platform::service {

const ManagerTexts& ServiceManagerTexts() {
    static const ManagerTexts texts{"the Service Control Manager",
                                    "register the service to start with Windows",
                                    "remove the service (stop it first)"};
    return texts;
}

}  // namespace platform::service
