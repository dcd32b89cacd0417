// Device report, scoring and selection (over a scripted catalog and on this machine's devices).

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "opencl/opencl_backend.h"

namespace {

// Drives report_and_choose_device with a scripted DeviceCatalog, so that the log text and the
// chosen indices can be compared exactly without depending on the machine's hardware. The scoring,
// version and launch-shape helpers are also called directly against tables of expected values. The
// small builders for platforms, devices and report lines share fixed literals and must change
// together. The last test leaves the script and uses the process-wide backend, so it needs a
// working OpenCL device.
struct FakeDevice {
    DeviceReport report;
};
struct FakePlatform {
    PlatformReport report;
    std::vector<DeviceReport> devices;  // empty: the device query fails as with no device
};

// Indices are passed straight to the vectors without a range check, so a caller must stay below
// the counts returned by platform_count and device_count.
class FakeCatalog : public DeviceCatalog {
public:
    explicit FakeCatalog(std::vector<FakePlatform> platforms, bool fail = false)
        : platforms_(std::move(platforms)), fail_(fail) {}
    // Failure is signalled by a cl::Error carrying the name of the OpenCL call, because the report
    // prints that name.
    std::size_t platform_count() override {
        if (fail_) throw cl::Error(CL_PLATFORM_NOT_FOUND_KHR, "clGetPlatformIDs");
        return platforms_.size();
    }
    PlatformReport platform(std::size_t p) override { return platforms_[p].report; }
    // An empty list throws instead of returning 0, since clGetDeviceIDs itself answers
    // CL_DEVICE_NOT_FOUND when nothing matches.
    std::size_t device_count(std::size_t p) override {
        if (platforms_[p].devices.empty()) throw cl::Error(CL_DEVICE_NOT_FOUND, "clGetDeviceIDs");
        return platforms_[p].devices.size();
    }
    DeviceReport device(std::size_t p, std::size_t d) override { return platforms_[p].devices[d]; }

private:
    std::vector<FakePlatform> platforms_;
    bool fail_;
};

PlatformReport platform(const std::string& version, const std::string& name) {
    return {version, "FULL_PROFILE", name, "Vendor of " + name};
}
// Driver, clock and compute units are constants here because device_lines spells the same values
// out as text; changing one side alone breaks the full report comparison.
DeviceReport device(const std::string& name, cl_device_type type, const std::string& vendor) {
    DeviceReport d;
    d.name = name;
    d.type = type;
    d.vendor = vendor;
    d.driver = "1.0";
    d.clock_mhz = 1500;
    d.compute_units = 16;
    return d;
}

// Takes the type as the printed text, not the bit field, so a test states for itself what
// device_type_text should have produced.
std::string device_lines(const std::string& name, const std::string& type,
                         const std::string& vendor, int score) {
    return "Device name:   " + name + "\nDevice type:   " + type + "\nDevice vendor: " + vendor +
           "\nDevice driver: 1.0\nDevice speed:  1500 Mhz\nDevice cores:  16 CU\nDevice score:  " +
           std::to_string(score) + "\n";
}

TEST(DeviceSelection, TextsAndScores) {
    EXPECT_EQ(device_type_text(CL_DEVICE_TYPE_CPU), "CPU");
    EXPECT_EQ(device_type_text(CL_DEVICE_TYPE_GPU), "GPU");
    // The type is matched as an exact value, not by testing bits: a GPU that also carries the
    // DEFAULT bit falls through to the fallback text.
    EXPECT_EQ(device_type_text(CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_DEFAULT), "R U SERIOUS?");
    EXPECT_EQ(device_type_text(CL_DEVICE_TYPE_ACCELERATOR), "R U SERIOUS?");

    EXPECT_FLOAT_EQ(platform_version_number("OpenCL 1.2 CUDA 10.1"), 1.2f);
    EXPECT_FLOAT_EQ(platform_version_number("OpenCL 3.0 PoCL 3.1+debian"), 3.0f);
    // A version string without a readable number after the name yields 0 rather than an error,
    // which lets such a platform still be reported and scored.
    EXPECT_FLOAT_EQ(platform_version_number("OpenCL"), 0.0f);
    EXPECT_FLOAT_EQ(platform_version_number("OpenCL two"), 0.0f);

    struct Case {
        cl_device_type type;
        const char* vendor;
        float version;
        int score;
    };
    // The expected scores are sums: ten times the version, 100 for a type of exactly GPU, 1000 for
    // an NVIDIA or Advanced Micro Devices vendor and 500 for Intel, ignoring case. An Intel GPU at
    // 1.2 gives 500 + 100 + 12 = 612. Vendor bonuses add up, so "intel and NVIDIA" on a CPU at 1.1
    // gives 1511, while "AuthenticAMD" matches no vendor and keeps only its 12.
    const Case cases[] = {
        {CL_DEVICE_TYPE_GPU, "NVIDIA Corporation", 1.2f, 1112},
        {CL_DEVICE_TYPE_GPU, "Advanced Micro Devices, Inc.", 1.2f, 1112},
        {CL_DEVICE_TYPE_GPU, "Intel(R) Corporation", 1.2f, 612},
        {CL_DEVICE_TYPE_CPU, "GenuineIntel", 1.2f, 512},
        {CL_DEVICE_TYPE_CPU, "AuthenticAMD", 1.2f, 12},
        {CL_DEVICE_TYPE_CPU, "AuthenticAMD", 3.0f, 30},
        {CL_DEVICE_TYPE_GPU, "ADVANCED MICRO DEVICES", 2.0f, 1120},
        {CL_DEVICE_TYPE_CPU, "intel and NVIDIA", 1.1f, 1511},
        {CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_ACCELERATOR, "nVidia", 1.2f, 1012},
        {CL_DEVICE_TYPE_CPU, "nobody", 0.0f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device_score(device("d", c.type, c.vendor), c.version), c.score) << c.vendor;
    }
}

TEST(DeviceSelection, NoPlatformReportsTheFailingCallAlone) {
    FakeCatalog catalog({}, true);
    std::ostringstream log;
    const DeviceChoice choice = report_and_choose_device(catalog, log);
    EXPECT_FALSE(choice.found);
    // Only the call's name is logged, with no error code and no "Detected" line, unlike a failed
    // device query.
    EXPECT_EQ(log.str(), "clGetPlatformIDs\n");
}

TEST(DeviceSelection, FullReportSkipsDevicelessPlatformAndKeepsFirstOfEqualScores) {
    // Card A and Card B both score 1000 + 100 + 12 = 1112, so the tie is settled by order. Odd has
    // two type bits and loses the GPU bonus, ending at 1012. The padding around Card A checks that
    // names are trimmed before printing.
    FakeCatalog catalog({
        {platform("OpenCL 1.2 empty", "Empty"), {}},
        {platform("OpenCL 1.2 first", "First"),
         {device("  Card A \t", CL_DEVICE_TYPE_GPU, "NVIDIA Corporation"),
          device("Odd", CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_CPU, "NVIDIA")}},
        {platform("OpenCL 1.2 second", "Second"),
         {device("Card B", CL_DEVICE_TYPE_GPU, "Advanced Micro Devices, Inc.")}},
        {platform("OpenCL", "Unnumbered"), {device("Plain", CL_DEVICE_TYPE_CPU, "AuthenticAMD")}},
    });
    std::ostringstream log;
    const DeviceChoice choice = report_and_choose_device(catalog, log);
    ASSERT_TRUE(choice.found);
    // The index counts the platform without devices too, so First is 1, not 0.
    EXPECT_EQ(choice.platform, 1u);
    EXPECT_EQ(choice.device, 0u);
    EXPECT_EQ(choice.score, 1112);
    EXPECT_FLOAT_EQ(choice.version, 1.2f);

    auto platform_lines = [](const std::string& version, const std::string& name) {
        return "Platform version: " + version + "\nPlatform profile: FULL_PROFILE\n" +
               "Platform name:    " + name + "\nPlatform vendor:  Vendor of " + name + "\n";
    };
    // Comparing one complete string also fixes the order: each platform's lines come before its
    // devices, and the failed query is logged in place before the report moves on. The -1 is
    // CL_DEVICE_NOT_FOUND.
    const std::string expected =
        "Detected 4 OpenCL platforms\n" + platform_lines("OpenCL 1.2 empty", "Empty") +
        "Error getting device: clGetDeviceIDs: -1\n" +
        platform_lines("OpenCL 1.2 first", "First") +
        device_lines("Card A", "GPU", "NVIDIA Corporation", 1112) +
        device_lines("Odd", "R U SERIOUS?", "NVIDIA", 1012) +
        platform_lines("OpenCL 1.2 second", "Second") +
        device_lines("Card B", "GPU", "Advanced Micro Devices, Inc.", 1112) +
        platform_lines("OpenCL", "Unnumbered") + device_lines("Plain", "CPU", "AuthenticAMD", 0);
    EXPECT_EQ(log.str(), expected);
}

TEST(DeviceSelection, ScoreOfZeroIsNeverChosen) {
    // Unreadable version, CPU type and unknown vendor each contribute nothing, so the only device
    // scores 0 and found stays false although a device exists.
    FakeCatalog catalog({{platform("OpenCL x", "P"), {device("Plain", CL_DEVICE_TYPE_CPU, "x")}}});
    std::ostringstream log;
    EXPECT_FALSE(report_and_choose_device(catalog, log).found);
}

TEST(DeviceSelection, LaunchShapes) {
    EXPECT_EQ(floor_log2(1), 0);
    EXPECT_EQ(floor_log2(8), 3);
    EXPECT_EQ(floor_log2(15), 3);
    EXPECT_EQ(floor_log2(16), 4);
    // The expected group is half the wavefront, reduced until it divides the outputs and never
    // below 1. For 96 outputs, 64 gives 32; 128 would give 64, which does not divide 96, so 32 is
    // expected again. A wavefront of 3 halves to 1.
    const std::map<int, int> group_of_96 = {{128, 32}, {64, 32}, {32, 16}, {16, 8},
                                            {8, 4},    {3, 1},   {1, 1}};
    for (const auto& [wavefront, group] : group_of_96) {
        EXPECT_EQ(OpenCLBackend::output_group(96, wavefront), group) << wavefront;
        EXPECT_EQ(OpenCLBackend::output_group(1, wavefront), 1) << wavefront;
    }
}

// The set-up on this machine: a device is selected, the program built, the main thread has its
// objects, and a second thread_init makes nothing new.
TEST(DeviceSelection, SetUpOnThisMachine) {
    OpenCLBackend& backend = OpenCLBackend::get();
    // An assertion rather than an expectation, because the checks below use the device state that
    // set-up creates.
    ASSERT_TRUE(backend.ready());
    EXPECT_GT(backend.wavefront(), 0);
    EXPECT_EQ(&OpenCLBackend::get(), &backend);
    const ThreadData* data = backend.current_thread_data();
    ASSERT_NE(data, nullptr);
    // Comparing the pointer before and after shows that a repeated call keeps this thread's
    // existing objects.
    backend.thread_init();
    EXPECT_EQ(backend.current_thread_data(), data);
    EXPECT_EQ(cl::Device::getDefault().getInfo<CL_DEVICE_NAME>().empty(), false);
}

}  // namespace
