// Resource ids of the program (shared by the .rc script and the code).
#pragma once

#define LINGQIAO_ICON_ABOUT 1
#define LINGQIAO_ICON_SAVE 11
#define LINGQIAO_ICON_NEW 12
#define LINGQIAO_ICON_OPEN 13
#define LINGQIAO_ICON_RUN 14
