/*
 * Reports through sd_notify, whose 0 keeps NOTIFY_SOCKET set for later calls.
 */
#include "service_notify.h"

#include <systemd/sd-daemon.h>

void NotifyServiceReady() {
    sd_notify(0, "READY=1");
}

void NotifyServiceStopping() {
    sd_notify(0, "STOPPING=1");
}
