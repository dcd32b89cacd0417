// The network's device side: selection of an OpenCL device at start-up, the kernel program, the
// layer table of weight buffers on the device, and the forward pass run on the calling thread's
// own command queue and kernels.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include <boost/thread/tss.hpp>

#include "evaluation/network.h"
#include "opencl/cl.h"
#include "opencl/device_selection.h"

// The kernel program's text (convolve5, convolve3, merge, batchnorm).
extern const std::string opencl_kernel_source;

// One thread's command queue and kernel objects; made by OpenCLBackend::thread_init.
struct ThreadData {
    cl::CommandQueue queue;
    cl::Kernel convolve3_kernel;
    cl::Kernel convolve5_kernel;
    cl::Kernel merge_kernel;
    cl::Kernel batchnorm_kernel;
};

// One layer on the device.  Convolution: weights [0] filters, [1] biases.  Batch normalisation:
// [0] means, [1] variances, [2] the one-element scale.
struct OpenCLLayer {
    int channels = 0;
    int outputs = 0;
    int filter_size = 0;
    bool is_batchnorm = false;
    std::vector<cl::Buffer> weights;
};

int floor_log2(int x);

cl::Program create_kernel_program();
void build_kernel_program(cl::Program& program);

class OpenCLBackend {
public:
    // The process-wide instance; the first call runs the set-up (on the main thread, before any
    // other thread exists).
    static OpenCLBackend& get();

    // Gives the calling thread its queue and kernels, once.
    void thread_init();

    // True when set-up selected a device, built the program and read the wavefront size.
    bool ready() const { return ready_; }

    void add_weights(std::size_t layer, std::size_t count, const float* weights);
    void push_convolve(int filter_size, int channels, int outputs, const float* weights,
                       const float* biases);
    void push_batchnorm(int channels, const float* means, const float* variances,
                        const float* scale);
    // Uploads the network's layers, in forward order, from a weight set.
    void push_network(const NetworkWeights& weights);

    // One forward pass over the layer table.  Both buffers hold at least NETWORK_BUFFER_SIZE
    // floats, the input's first planes being the network's input; afterwards the first
    // NETWORK_POINTS floats of output hold the last layer's values.
    void forward(const std::vector<float>& input, std::vector<float>& output);
    // The same over any layer list (tests run broken layers through it).
    void forward_layers(const std::vector<OpenCLLayer>& layer_list,
                        const std::vector<float>& input, std::vector<float>& output);

    // Enqueue one layer on the calling thread's queue; launch errors are reported and skipped.
    void convolve(int filter_size, int channels, int outputs, cl::Buffer& input,
                  cl::Buffer& output, const std::vector<cl::Buffer>& weights);
    void batchnorm(int channels, cl::Buffer& input, cl::Buffer& output,
                   const std::vector<cl::Buffer>& weights);

    // The output group of a convolution of `outputs` outputs for a wavefront size.
    static int output_group(int outputs, int wavefront);

    const std::vector<OpenCLLayer>& layer_table() const { return layers; }
    int wavefront() const { return wavefront_size; }
    // The calling thread's objects, or nullptr before its thread_init.
    const ThreadData* current_thread_data() const { return thread_slot.get(); }
    // Shapes later launches as for another wavefront size (tests cover other devices' shapes).
    void set_wavefront_size(int size) { wavefront_size = size; }

private:
    OpenCLBackend() = default;
    void initialize();
    ThreadData& thread_data();

    boost::thread_specific_ptr<ThreadData> thread_slot;
    std::vector<OpenCLLayer> layers;
    cl::Program program;
    int wavefront_size = 0;
    bool ready_ = false;
};
