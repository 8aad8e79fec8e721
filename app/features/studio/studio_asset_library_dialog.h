#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class StudioAssetLibrary;

// The library's images to choose a reference visual from, one line each with its thumbnail
// and name, and "Load more" while the library has more. A line closes it with the item's
// storage key; "Cancel" with nothing. message turns a failed page into the error line.
QCoro::Task<std::optional<QString>>
chooseStudioLibraryVisual(QWidget *context,
                          std::shared_ptr<StudioAssetLibrary> library,
                          std::function<QString(const std::exception &)> message);
