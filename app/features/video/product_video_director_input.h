#pragma once

#include <QString>

namespace VideoStudio {

// What the director plan and the keyframe prompts are made of.
struct ProductVideoDirectorInput
{
    QString productName;
    QString sellingPoints;
    QString brandStyle;
    QString direction;
    QString motion;
    int durationSeconds = 5;
    // The id of the chosen video model.
    QString modelFamily;

    // The five creative texts joined by single blanks, untrimmed: what the scene and the human
    // participation are read from.
    QString corpus() const
    {
        return productName + u' ' + sellingPoints + u' ' + brandStyle + u' ' + direction + u' ' +
               motion;
    }

    bool operator==(const ProductVideoDirectorInput &) const = default;
};

} // namespace VideoStudio
