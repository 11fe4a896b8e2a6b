#pragma once

// The embedded GUI description. The unit is generated from kelvaris-lum.gui.json at build
// time in two variants, LF and CRLF line ends, which differ only in the text and its size.

#if defined(__GNUC__) && ! defined(_WIN32)
 // The plug-in libraries publish these names even though the rest of the code is hidden.
 #define KELVARIS_GUI_DATA_EXPORT __attribute__ ((visibility ("default")))
#else
 #define KELVARIS_GUI_DATA_EXPORT
#endif

namespace KelvarisLumGuiData
{
/** The description text, followed by one zero byte that the size does not count. */
extern KELVARIS_GUI_DATA_EXPORT const char* kelvarislum_gui_json;
extern const int kelvarislum_gui_jsonSize;

constexpr int namedResourceListSize = 1;
extern KELVARIS_GUI_DATA_EXPORT const char* namedResourceList[];
extern KELVARIS_GUI_DATA_EXPORT const char* originalFilenames[];

/** The bytes of the resource whose name hashes like the given one; null and size 0 for a null,
    empty or unknown name. */
KELVARIS_GUI_DATA_EXPORT const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

/** The original file name of the resource of exactly that name; null for any other name. */
KELVARIS_GUI_DATA_EXPORT const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
} // namespace KelvarisLumGuiData
