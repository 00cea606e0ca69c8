// The reliable-layer header that starts every datagram of the co-op transport: flags, the 16-bit
// sequence and acknowledgement numbers, up to 20 selective acknowledgements and the probe data that
// shares the port field. A received header is read over exactly the datagram, and a datagram whose
// header does not fit it, or points past it, is dropped before anything looks at its data.
#pragma once

#include <cstdint>

struct tReliableLayerHeader {
    static constexpr int32_t MAX_NUM_SELECTIVE_ACKS = 20;
    static constexpr int32_t BASE_SIZE = 14;
    static constexpr int32_t SYN_SIZE = 22;
    static constexpr int32_t TEXT_SIZE = 64;
    // Set in a control header that has not been through datagram assembly.
    static constexpr uint16_t NO_DATA_OFFSET = 0xFFFF;

    static constexpr uint8_t FLAG_SYN = 0x01;
    static constexpr uint8_t FLAG_ACK = 0x02;
    static constexpr uint8_t FLAG_RST = 0x04;
    static constexpr uint8_t FLAG_NUL = 0x08;
    static constexpr uint8_t FLAG_HTB = 0x10;
    static constexpr uint8_t FLAG_RBD = 0x20;
    static constexpr uint8_t FLAG_RTT = 0x40;
    static constexpr uint8_t FLAG_BWM = 0x80;

    char mText[TEXT_SIZE] = {};
    // Bytes behind this field up to the end of the unreliable data units; little-endian on the wire.
    uint16_t offset = 0;
    uint8_t mFlags = 0;
    uint8_t mPadding = 0;
    uint16_t mSequenceNum = 0;
    uint16_t mCumulativeAckNum = 0;
    uint16_t mOffsetToUnreliableData = 0;
    uint16_t mNumSelectiveAckNum = 0;
    uint16_t mNewPortNum = 0;
    uint64_t mPeerId = 0;
    uint8_t mSelectiveAck[MAX_NUM_SELECTIVE_ACKS] = {};

    // The bytes written (the header's size), 0 when the buffer cannot hold it. Never more than 20
    // acknowledgements, whatever the count says.
    int32_t Write(uint8_t* buffer, int32_t capacity) const;
    // Reads the header of a received datagram of length bytes. False (one log line, the record left
    // as it was) for a datagram shorter than its header, a count above 20, or an offset that points
    // past the datagram's end or before its start of data.
    bool Read(const uint8_t* buffer, int32_t length);
    // 22 with SYN, else 14 and the acknowledgements with a pad byte when their count is odd.
    int32_t GetSize() const {
        if (mFlags & FLAG_SYN) return SYN_SIZE;
        const int32_t count = mNumSelectiveAckNum > MAX_NUM_SELECTIVE_ACKS ? MAX_NUM_SELECTIVE_ACKS : mNumSelectiveAckNum;
        return BASE_SIZE + count + (count & 1);
    }
    // Where the reliable and the unreliable units lie in a datagram read by Read (voice and padding
    // follow the unreliable ones); a control header alone has no parts.
    int32_t GetReliableStart() const { return GetSize(); }
    int32_t GetReliableLength() const {
        return mOffsetToUnreliableData == NO_DATA_OFFSET ? 0 : mOffsetToUnreliableData;
    }
    int32_t GetUnreliableStart() const { return GetSize() + GetReliableLength(); }
    int32_t GetUnreliableLength() const;

    // The short names of the set flags, lowest bit first, each followed by a blank.
    void GetFlagText(char* text, int32_t capacity) const;
    // The flags and numbers as one line (the flags built in the record's own text).
    void Describe(char* text, int32_t capacity);

    static tReliableLayerHeader MakeSyn(uint16_t isn, uint64_t peerId);
    static tReliableLayerHeader MakeSynAck(uint16_t isn, uint16_t ack, uint64_t peerId);
    static tReliableLayerHeader MakeAck(uint16_t seq, uint16_t ack);
    static tReliableLayerHeader MakeRst(uint16_t seq);
    static tReliableLayerHeader MakeRstAck(uint16_t ack);
    static tReliableLayerHeader MakeHeartbeat(uint16_t seq);

    // The probe data in the port field: each setter sets its flag and the whole field.
    void SetRTTStart(int32_t number);
    void SetRTTAnswer(int32_t number, int32_t holdingMs);
    void GetRTTAnswer(int32_t* number, int32_t* holdingMs) const;
    void SetBandwidthProbe(int32_t number, int32_t ms);
    void SetBandwidthReport(int32_t number, int32_t kbps);
};
