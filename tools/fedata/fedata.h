// fedata: writes the front end's data: string tables (".qzs") from their text sources, and the sample's
// front-end packs (an archive and a texture set each) and fonts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fedata {

using tBytes = std::vector<uint8_t>;
using tStrings = std::vector<std::pair<int32_t, std::string>>;

// A string table image: the count, the ids ascending, their texts' offsets and the texts, each word in
// the processor's byte order or, swapped, in the other. The pairs are sorted by id here; false (nothing
// written) when an id repeats or is 0.
bool MakeStringTable(tStrings strings, tBytes* image, bool swapped = false);
// The source text of a table: one string a line, its id, blanks, then its text to the end of the line
// ("\n" in a text is a line break); blank lines and lines starting with "//" are skipped. False, with the
// line number, for a line that does not start with a number.
bool ParseStringSource(const std::string& text, tStrings* strings, int32_t* badLine);
bool WriteFile(const std::string& path, const tBytes& bytes);

// The sample's front end under the game's folder: the packs' archives and texture sets in
// "data/frontend", the fonts in "data/system/<height>".
// The layouts in layoutFolder/<pack>/*.txt go into that pack's archive; an empty folder name adds none.
// The fonts (WriteSampleFonts) carry the given characters above 0xFF besides their Latin ones.
bool WriteSampleFrontEnd(const std::string& gameFolder, const std::string& layoutFolder = "",
                         const std::vector<uint32_t>& fontCodes = {});
// The front end's fonts under "data/system/<height>": "arialblk18" and "arialblk46" at 720, 1080 and 480,
// "arialutf" and "arialko" at 720 with the wide characters.
bool WriteSampleFonts(const std::string& gameFolder, const std::vector<uint32_t>& wideCodes);
// Every character above 0xFF of the strings' texts, ascending.
std::vector<uint32_t> CollectWideCodes(const tStrings& strings);

// The whole command line; 0 on success, 1 on a failure (reported on stderr), 2 on a usage error.
int Run(int argc, char** argv);

}  // namespace fedata
