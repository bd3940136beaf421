// Scheduler throughput on hand-built images:
//  - many clock processes toggling their signals through delayed
//    transactions: transactions per second;
//  - pairs of processes that answer each other with zero-delay assignments
//    within one time step: delta cycles per second.
#include <chrono>
#include <cstdio>

#include "ksched.h"
#include "sched_image.h"

using namespace vximg;

static double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

static void bench_transactions(const bvtest::TempDir &dir)
{
    const int clocks = 256;
    const uint64_t span_ns = 2000;
    Design d;
    for (int i = 0; i < clocks; i++)
        d.clock(d.data(), 1);
    d.load(dir);
    init_kernel(nullptr, 0);
    sim_time_t duration = span_ns * 1000000;
    auto t0 = std::chrono::steady_clock::now();
    run_for(&duration);
    double s = seconds_since(t0);
    double transactions = (double)clocks * span_ns;
    printf("kernel_sched: %d clocks, %llu ns: %.0f transactions/s, %.0f activations/s\n", clocks,
           (unsigned long long)span_ns, transactions / s, activation_count / s);
    unload_design();
}

static void bench_deltas(const bvtest::TempDir &dir)
{
    const int pairs = 64;
    const uint32_t rounds = 2000;
    Design d;
    for (int i = 0; i < pairs; i++) {
        uint32_t s1 = d.data(), s2 = d.data(), count = d.data();
        uint32_t on_s1 = d.list({s1}), on_s2 = d.list({s2});
        uint32_t a = d.chunk(), b = d.chunk();
        // a: on s1, s2 <= not s2 until it has answered `rounds` times.
        {
            Code c = d.code(a);
            int stop = c.label();
            c.prologue();
            d.increment(c, count);
            c.cmp_imm(ECX, (int32_t)rounds);
            c.jcc(JG, stop);
            c.load(EDX, s2);
            c.byte(0x83);
            c.byte(0xF2);
            c.byte(0x01);   // xor edx, 1
            d.zero_assign(c, s2, 1);
            c.bind(stop);
            d.wait_on(c, a, on_s1);
            c.epilogue();
            c.finish();
        }
        // b: on s2, s1 <= not s1.
        {
            Code c = d.code(b);
            c.prologue();
            c.load(EDX, s1);
            c.byte(0x83);
            c.byte(0xF2);
            c.byte(0x01);
            d.zero_assign(c, s1, 1);
            d.wait_on(c, b, on_s2);
            c.epilogue();
        }
        d.process(a);
        d.process(b);
    }
    d.load(dir);
    init_kernel(nullptr, 0);
    sim_time_t zero = 0;
    auto t0 = std::chrono::steady_clock::now();
    run_for(&zero);
    double s = seconds_since(t0);
    double deltas = 2.0 * rounds;
    printf("kernel_sched: %d process pairs, %u rounds: %.0f delta cycles/s, %.0f activations/s\n",
           pairs, rounds, deltas / s, activation_count / s);
    unload_design();
}

int main()
{
    bvtest::TempDir dir;
    bench_transactions(dir);
    bench_deltas(dir);
    return 0;
}
