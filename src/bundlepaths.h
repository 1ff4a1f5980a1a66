#ifndef BUNDLEPATHS_H
#define BUNDLEPATHS_H

#include <QString>

// The bundle resource folder: the application directory ("…/Contents/MacOS") less its last
// five characters, then "Resources/". Every file the editor ships or keeps is found from here.
QString bundleResourceFolder();

#endif // BUNDLEPATHS_H
