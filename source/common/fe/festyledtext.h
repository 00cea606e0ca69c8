// The styled text of the credits: a styles file of up to five named styles (colour, font, scale) and a
// lines file of quoted lines grouped under those names. Both are data the player's copy may change, so
// every token is bounded where it is copied and a malformed block is skipped to its closing brace.
#pragma once

#include <cstdint>

struct tStyledTextStyle {
    int32_t mId = 0;
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    char mFont[64] = {};
    float mScale = 1.0f;
};

struct tStyledTextLine {
    char mText[100] = {};
    int32_t mStyle = 5;
};

class cFEStyledText {
public:
    static constexpr int32_t NUM_STYLES = 5;
    static constexpr int32_t NO_STYLE = 5;
    static constexpr int32_t MAX_LINES = 2000;
    static constexpr int32_t LINE_LENGTH = 100;
    // The block names in style id order: "Text", "Header1", "Header2", "Header3", "CustomAction".
    static const char* const STYLE_NAMES[NUM_STYLES];
    // The credits' two files in the front end's folder.
    static constexpr const char* STYLES_FILE = "data/frontend/credits_styles.txt";
    static constexpr const char* LINES_FILE = "data/frontend/credits.txt";

    // The lines are taken from the heap given.
    explicit cFEStyledText(int32_t heap) : mHeap(heap) {}
    ~cFEStyledText();
    cFEStyledText(const cFEStyledText&) = delete;
    cFEStyledText& operator=(const cFEStyledText&) = delete;

    // Reads both files whole, parses the styles then the lines and gives the file buffers back. False
    // (logged, nothing kept) when a file cannot be read.
    bool LoadStyledText(const char* stylesFile, const char* linesFile);
    // The same over two terminated texts already in memory.
    void Parse(const char* styles, const char* lines);
    // A copy of the first style of that id; false (the record left as it was) for none.
    bool FindStyle(int32_t id, tStyledTextStyle* style) const;
    int32_t GetStyleCount() const { return mStyleCount; }
    int32_t GetLineCount() const { return mLineCount; }
    // The line of that index, null past the end.
    const tStyledTextLine* GetLine(int32_t index) const;
    // The malformed blocks skipped and the values left at their defaults in the last parse.
    int32_t GetFaults() const { return mFaults; }
    void Clear();

    // The front end's credits as read at start-up; null before and when they could not be read.
    static cFEStyledText* GetCredits() { return sCredits; }
    static void LoadCredits(int32_t heap);
    static void FreeCredits();

private:
    void ParseStyles(const char* text);
    // Walks the lines; with no store it only counts them, else fills at most capacity records.
    int32_t ParseLines(const char* text, tStyledTextLine* store, int32_t capacity);

    int32_t mHeap;
    tStyledTextStyle mStyles[NUM_STYLES];
    int32_t mStyleCount = 0;
    tStyledTextLine* mLines = nullptr;
    int32_t mLineCount = 0;
    int32_t mFaults = 0;
    static inline cFEStyledText* sCredits = nullptr;
};
