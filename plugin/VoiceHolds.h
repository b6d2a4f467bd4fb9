#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// What the voices hold, told by the audio thread to whoever frees retired objects (the timer).
//
// The audio thread counts blocks: the counter is odd while a block runs and even between blocks.
// At the end of every block, before the counter turns even, it publishes the object each voice
// holds (a lane sample, the playable loaded sound; null for none); prepare and releaseResources,
// which run while no block does, publish that the voices hold nothing after resetting them.
//
// An owner publishes a replacement by atomic exchange and then reads the counter: that reading is
// the retirement's block count r. A block that starts after it can only pick up the new object,
// and a voice that lets go of the old one never takes it again. So an entry no voice names in a
// snapshot may be freed once a block has ended since its retirement (r odd: the block that was
// running may have picked it up; the holds seen are at least those of its end), or at once when
// no block ran at retirement (r even). Both hold whether or not audio renders afterwards.
//
// Threads: audio-thread calls as marked, snapshot on any other thread. Never blocks.
class VoiceHolds
{
public:
    // 3 sample players x 8 voices and 6 METAL voices, with room.
    static constexpr int kSlots = 32;

    // ---- audio thread (prepare and releaseResources: a host thread while no block runs)
    void beginBlock() noexcept
    {
        blocks.store(blocks.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
    }
    void hold(int slot, const void* object) noexcept
    {
        held[size_t(slot)].store(object, std::memory_order_relaxed);
    }
    // The holds published above become visible with the even count.
    void endBlock() noexcept
    {
        blocks.store(blocks.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
    }
    // The voices were reset: nothing is held.
    void holdNothing() noexcept
    {
        for (auto& h : held) h.store(nullptr, std::memory_order_release);
    }

    // ---- any other thread
    // The block count to stamp a retirement with: read after the replacement was exchanged in.
    uint64_t blockCount() const noexcept { return blocks.load(std::memory_order_seq_cst); }

    struct Snapshot
    {
        uint64_t blocks = 0;
        std::array<const void*, kSlots> held{};

        // An object retired at block count `retiredAt`, which voices hold as `address`, is read by
        // no voice now or later.
        bool unread(uint64_t retiredAt, const void* address) const noexcept
        {
            const bool blockSeenOut = retiredAt % 2 == 0 || blocks > retiredAt;
            if (!blockSeenOut) return false;
            if (address == nullptr) return true;
            for (const void* h : held)
                if (h == address) return false;
            return true;
        }
    };

    // The counter, then the holds (each at least as new as the block end the counter shows).
    Snapshot snapshot() const noexcept
    {
        Snapshot s;
        s.blocks = blocks.load(std::memory_order_seq_cst);
        for (size_t i = 0; i < held.size(); ++i) s.held[i] = held[i].load(std::memory_order_acquire);
        return s;
    }

private:
    std::atomic<uint64_t> blocks{0};
    std::array<std::atomic<const void*>, kSlots> held{};
};
