#pragma once
// What the server tells the service manager when it runs as a notify service (systemd's Type=notify):
// that it answers, so that the units ordered after it start only then, and that it is stopping, so
// that its final save is waited for. Without a service manager listening, nothing.
void NotifyServiceReady();
void NotifyServiceStopping();
