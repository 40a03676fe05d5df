#pragma once
// Starting a system service by name without waiting for it (the SQL Server kind's service before
// its database is opened). This platform has no such service: the request is only written to the
// error log as what would have been run. Tests install their own starter to see the request.
#include <QString>
#include <functional>

namespace platform {

using ServiceStarter = std::function<void(const QString& sService)>;

// Issues the start of the service and returns at once; the outcome is not looked at.
void StartSystemService(const QString& sService);
// Replaces the starter; an empty function goes back to the platform's.
void SetServiceStarter(ServiceStarter starter);

}  // namespace platform
