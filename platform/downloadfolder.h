#pragma once
#include <QString>

// The folder downloads go to: the system temporary folder + "/mavel_dx",
// created (one level) when nothing of that name exists. No trailing slash.
QString GetDownloadFolder();
