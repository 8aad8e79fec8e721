#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Where an image selector takes its image from.
enum class ImageSource { gallery, camera };

// Picks one image from the photo gallery: the path of the chosen file, or none when the user
// cancelled. Pages and tests pass their own selector in place of the platform's picker.
using ImageSelector = std::function<QCoro::Task<std::optional<QString>>(ImageSource source)>;

// With a selector, asks it for an image from the gallery. Otherwise opens a file dialog for
// images, window-modal over parent's window (the desktop's own where there is one); the task
// completes with the chosen file, or none when the dialog is cancelled or parent goes away.
QCoro::Task<std::optional<QString>> selectGalleryImage(QWidget *parent,
                                                       ImageSelector imageSelector = {});
