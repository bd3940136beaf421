// A small design builder on top of the image builder: data words, lists,
// string descriptors and the code patterns that generated code uses to wait
// and to assign signals.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "bvtest.h"
#include "loader.h"
#include "vximg.h"

class Design {
public:
    vximg::Image img;

    Design()
    {
        img.block_size(0x4000);
        img.design = "top";
        state_ = data();
        empty_ = list({});
    }

    // n zeroed data words.
    uint32_t data(uint32_t n = 1)
    {
        uint32_t at = data_;
        data_ += 4 * n;
        if (data_ > code_start)
            throw std::runtime_error("design data overflows into code");
        return at;
    }
    uint32_t time_constant(uint64_t t)
    {
        uint32_t at = data(2);
        img.set_word(at, (uint32_t)t);
        img.set_word(at + 4, (uint32_t)(t >> 32));
        return at;
    }
    // A zero-terminated list of block addresses.
    uint32_t list(std::initializer_list<uint32_t> offsets)
    {
        uint32_t at = data((uint32_t)offsets.size() + 1);
        uint32_t w = at;
        for (uint32_t o : offsets) {
            img.set_word(w, o);
            img.relocate(w);
            w += 4;
        }
        return at;
    }
    // A string descriptor: text pointer, direction 1, low 1, high n, length n.
    uint32_t string(const std::string &text)
    {
        uint32_t n = (uint32_t)text.size();
        uint32_t at = data(5 + (n + 3) / 4);
        img.set_word(at, at + 20);
        img.relocate(at);
        img.set_word(at + 4, 1);
        img.set_word(at + 8, 1);
        img.set_word(at + 12, n);
        img.set_word(at + 16, n);
        for (uint32_t i = 0; i < n; i++)
            img.block[at + 20 + i] = (uint8_t)text[i];
        return at;
    }
    void set_word(uint32_t offset, uint32_t value) { img.set_word(offset, value); }

    uint32_t chunk()
    {
        uint32_t at = code_;
        code_ += 0x100;
        return at;
    }
    vximg::Code code(uint32_t at) { return vximg::Code(img, at); }
    void process(uint32_t entry) { img.process(entry); }

    // process_wait_on (resume, list, time-out address or null).
    void wait_on(vximg::Code &c, uint32_t resume, uint32_t sensitivity, uint32_t timeout = 0)
    {
        if (timeout)
            c.push_block_address(timeout);
        else
            c.push_imm(0);
        c.push_block_address(sensitivity);
        c.push_block_address(resume);
        c.call_header(160);
        c.add_esp(12);
    }
    void wait_forever(vximg::Code &c)
    {
        c.push_imm(0);
        c.push_block_address(empty_);
        c.push_imm(0);
        c.call_header(160);
        c.add_esp(12);
    }
    void increment(vximg::Code &c, uint32_t var)
    {
        c.load(vximg::ECX, var);
        c.add_imm(vximg::ECX, 1);
        c.store(var, vximg::ECX);
    }
    // target <= EDX after delay_ns, through a transaction record.
    void delayed_assign(vximg::Code &c, uint32_t target, uint64_t delay_ns, uint32_t flags = 0,
                        uint32_t length = 1)
    {
        using namespace vximg;
        uint64_t t = delay_ns * 1000000;
        c.push_reg(EDX);
        c.push_imm(length);
        c.call_link(16);
        c.add_esp(4);
        c.pop_reg(EDX);
        auto field = [&](int8_t disp, uint32_t value) {
            c.mov_imm(ECX, value);
            c.store_ind(EAX, disp, ECX);
        };
        field(0, (uint32_t)t);
        field(4, (uint32_t)(t >> 32));
        field(8, 0);
        field(12, 0);
        field(16, 0);
        field(20, flags);
        field(24, length);
        c.mov_block_address(ECX, target);
        c.store_ind(EAX, 32, ECX);
        c.mov_block_address(ECX, state_);
        c.store_ind(EAX, 36, ECX);
        field(40, 0xFFFFFFFF);
        field(44, 0xFFFFFFFF);
        field(48, 0);
        field(52, 0);
        c.store_ind(EAX, 76, EDX);
        c.push_reg(EAX);
        c.call_header(212);
        c.add_esp(4);
    }
    // target <= EDX with no delay, through the current delta slot.
    void zero_assign(vximg::Code &c, uint32_t target, uint32_t length)
    {
        using namespace vximg;
        c.load_link(EAX, 2);
        auto field = [&](int8_t disp, uint32_t value) {
            c.mov_imm(ECX, value);
            c.store_ind(EAX, disp, ECX);
        };
        field(0, 0x2);
        field(4, length);
        c.mov_block_address(ECX, target);
        c.store_ind(EAX, 8, ECX);
        c.mov_block_address(ECX, state_);
        c.store_ind(EAX, 12, ECX);
        field(16, 0xFFFFFFFF);
        field(20, 0xFFFFFFFF);
        c.store_ind(EAX, 28, EDX);
        field(32, 0);
        c.push_imm(0);
        c.call_link(3);
        c.add_esp(4);
    }
    // Marks the process's own frame for a wait inside a procedure: the saved
    // stack mark is the stack pointer now, the whole frame (8 bytes) is put
    // back on resumption.
    void process_frame(vximg::Code &c)
    {
        c.byte(0x89);
        c.byte(0x25);   // mov [saved stack mark], esp
        img.link(c.here(), 24);
        c.word(0);
        c.byte(0xC7);
        c.byte(0x05);   // mov dword [saved-frame length], 8
        img.link(c.here(), 25);
        c.word(0);
        c.word(8);
    }
    // A process that toggles sig (0/1) every half_ns.
    void clock(uint32_t sig, uint64_t half_ns)
    {
        using namespace vximg;
        uint32_t body = chunk();
        uint32_t on_sig = list({sig});
        Code c = code(body);
        c.prologue();
        c.load(EDX, sig);
        c.byte(0x83);
        c.byte(0xF2);
        c.byte(0x01);   // xor edx, 1
        delayed_assign(c, sig, half_ns);
        wait_on(c, body, on_sig);
        c.epilogue();
        process(body);
    }

    // A clock toggling every 5 ns and a process counting its rising edges
    // through a zero-delay assignment.
    void clock_and_counter(uint32_t *clk_out, uint32_t *count_out)
    {
        using namespace vximg;
        uint32_t clk = data(), count = data();
        clock(clk, 5);
        uint32_t on_clk = list({clk});
        uint32_t entry = chunk(), body = chunk();
        {
            Code c = code(entry);
            c.prologue();
            wait_on(c, body, on_clk);
            c.epilogue();
        }
        {
            Code c = code(body);
            int skip = c.label();
            c.prologue();
            c.load(ECX, clk);
            c.cmp_imm(ECX, 1);
            c.jcc(JNE, skip);
            c.load(EDX, count);
            c.add_imm(EDX, 1);
            zero_assign(c, count, 4);
            c.bind(skip);
            wait_on(c, body, on_clk);
            c.epilogue();
            c.finish();
        }
        process(entry);
        *clk_out = clk;
        *count_out = count;
    }

    int load(const bvtest::TempDir &dir)
    {
        std::string path = dir.file("top.vx");
        img.write(path);
        return load_bin(path.c_str());
    }
    // A word of the loaded block.
    uint32_t word(uint32_t offset) const { return *(const uint32_t *)(bin_block + offset); }

private:
    static constexpr uint32_t code_start = 0x1000;
    uint32_t data_ = 0x100;
    uint32_t code_ = code_start;
    uint32_t state_ = 0;
    uint32_t empty_ = 0;
};
