/*
 * Runs the network's layers on an OpenCL device. The first get() picks the device, makes it the
 * bindings' default, builds the kernels and reads the wavefront size; push_network then appends
 * one table entry per layer with its weight buffers. forward copies the input to the device, walks
 * the table through convolve and batchnorm on the calling thread's in-order queue, and waits once
 * at the end. Threads share the table and the program but have their own queue and kernels, so the
 * table must be complete before concurrent passes start.
 */
#include "opencl/opencl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>


// Needs x of at least 1, as the logarithm of 0 has no int value; 5 gives 2.
int floor_log2(int x) { return static_cast<int>(std::floor(std::log2(static_cast<double>(x)))); }

// Creates the program in the default context, which initialize must have set by then.
cl::Program create_kernel_program() { return cl::Program(opencl_kernel_source); }

void build_kernel_program(cl::Program& program) {
    // Relaxed math lets the driver reorder and fuse arithmetic, so results can differ slightly
    // between devices.
    program.build("-cl-mad-enable -cl-fast-relaxed-math -cl-no-signed-zeros");
}

OpenCLBackend& OpenCLBackend::get() {
    static OpenCLBackend* instance = nullptr;
    // The test takes no lock, which is why the first call has to finish before other threads call.
    if (instance == nullptr) {
        instance = new OpenCLBackend();
        instance->initialize();
    }
    return *instance;
}

// Each early return leaves ready_ false, which is how the caller learns that set-up did not
// complete.
void OpenCLBackend::initialize() {
    SystemCatalog catalog;
    const DeviceChoice choice = report_and_choose_device(catalog, std::cerr);
    if (!choice.found) return;

    cl::Platform platform = catalog.platforms[choice.platform];
    cl::Device device = catalog.devices[choice.platform][choice.device];
    cl::Platform::setDefault(platform);
    std::cerr << "Selected platform: " << platform.getInfo<CL_PLATFORM_NAME>() << std::endl;
    std::cerr << "Selected device: " << trim_name(device.getInfo<CL_DEVICE_NAME>()) << std::endl;
    char version[32];
    std::snprintf(version, sizeof(version), "%2.1f", static_cast<double>(choice.version));
    std::cerr << "with OpenCL " << version << " capability" << std::endl;

    // The program, the weight buffers and each thread's queue are created without naming a
    // context, so the defaults must be in place before any of them.
    cl::Context context(device);
    cl::Context::setDefault(context);
    cl::Device::setDefault(device);

    try {
        program = create_kernel_program();
    } catch (const cl::Error& e) {
        std::cerr << "Error getting kernels: " << e.what() << ": " << e.err() << std::endl;
        return;
    }
    try {
        build_kernel_program(program);
    } catch (const cl::Error&) {
        std::cerr << "Error building: " << std::endl
                  << program.getBuildInfo<CL_PROGRAM_BUILD_LOG>(cl::Device::getDefault())
                  << std::endl;
        return;
    }

    // The wavefront size is queried from a kernel object, so this thread's kernels have to exist
    // first.
    thread_init();
    wavefront_size = static_cast<int>(
        thread_slot->convolve3_kernel.getWorkGroupInfo<CL_KERNEL_PREFERRED_WORK_GROUP_SIZE_MULTIPLE>(
            device));
    std::cerr << "Wavefront/Warp size: " << wavefront_size << std::endl;
    ready_ = true;
}

void OpenCLBackend::thread_init() {
    if (thread_slot.get() != nullptr) return;
    // The slot is filled only after every object was created; if a constructor throws, the partial
    // set is freed and a later call tries again.
    std::unique_ptr<ThreadData> data(new ThreadData());
    // Arguments are stored in the kernel object itself, so threads sharing one would overwrite
    // each other's between setArg and the launch.
    data->convolve3_kernel = cl::Kernel(program, "convolve3");
    data->convolve5_kernel = cl::Kernel(program, "convolve5");
    data->merge_kernel = cl::Kernel(program, "merge");
    data->batchnorm_kernel = cl::Kernel(program, "batchnorm");
    // Properties of 0 give an in-order queue; forward relies on this, as each layer reads what the
    // one before wrote.
    data->queue = cl::CommandQueue(cl::Context::getDefault(), cl::Device::getDefault(), 0);
    thread_slot.reset(data.release());
}

ThreadData& OpenCLBackend::thread_data() {
    // A thread that evaluates without having called thread_init gets its objects here.
    if (thread_slot.get() == nullptr) thread_init();
    return *thread_slot;
}

void OpenCLBackend::add_weights(std::size_t layer, std::size_t count, const float* weights) {
    // An index equal to the table's size opens a new layer; the buffer always goes to the last
    // one. The data is copied during construction, so the caller's array need not outlive the
    // call.
    if (layer >= layers.size()) layers.emplace_back();
    layers.back().weights.emplace_back(CL_MEM_COPY_HOST_PTR | CL_MEM_READ_ONLY,
                                       count * sizeof(float), const_cast<float*>(weights));
}

void OpenCLBackend::push_convolve(int filter_size, int channels, int outputs,
                                  const float* weights, const float* biases) {
    // Taken before the first add_weights, which grows the table, so that both arrays land in the
    // same entry. Their order is the one convolve reads: filters at 0, biases at 1.
    const std::size_t n = layers.size();
    add_weights(n, static_cast<std::size_t>(outputs) * channels * filter_size * filter_size,
                weights);
    add_weights(n, outputs, biases);
    layers[n].outputs = outputs;
    layers[n].filter_size = filter_size;
    layers[n].channels = channels;
}

void OpenCLBackend::push_batchnorm(int channels, const float* means, const float* variances,
                                   const float* scale) {
    // The order of the three uploads matches the indices that batchnorm passes to its kernel.
    const std::size_t n = layers.size();
    add_weights(n, channels, means);
    add_weights(n, channels, variances);
    add_weights(n, 1, scale);
    layers[n].is_batchnorm = true;
    layers[n].channels = channels;
    layers[n].outputs = channels;
}

// Appends without clearing, so a second call would add the layers again behind the first set.
void OpenCLBackend::push_network(const NetworkWeights& weights) {
    for (const NetworkLayer& layer : network_layers) {
        const int first = layer.first_array;
        if (layer.is_batchnorm) {
            push_batchnorm(layer.channels, weights[first].data(), weights[first + 1].data(),
                           weights[first + 2].data());
        } else {
            push_convolve(layer.filter_size, layer.channels, layer.outputs,
                          weights[first].data(), weights[first + 1].data());
        }
    }
}

// Takes the largest power of two within half the wavefront, at most 32 and at most the number of
// outputs. For 128 outputs, wavefront 64 gives 32, 48 gives 16, and 1 gives 1 through the zero
// test that keeps floor_log2 from 0. The result must divide the outputs, as OpenCL 1.2 requires of
// a work-group size.
int OpenCLBackend::output_group(int outputs, int wavefront) {
    if (wavefront >= 64) return std::min(outputs, 32);
    const int half = wavefront / 2;
    const int power = half == 0 ? 1 : 1 << floor_log2(half);
    return std::min(outputs, power);
}

void OpenCLBackend::forward(const std::vector<float>& input, std::vector<float>& output) {
    forward_layers(layers, input, output);
}

void OpenCLBackend::forward_layers(const std::vector<OpenCLLayer>& layer_list,
                                   const std::vector<float>& input, std::vector<float>& output) {
    const std::size_t points = 361;
    try {
        // Checked first because back() below needs a layer; the throw lands in this function's own
        // handler.
        if (layer_list.empty() || output.size() < points) {
            throw cl::Error(CL_INVALID_VALUE, "forward pass without layers or room for them");
        }
        ThreadData& data = thread_data();
        cl::Buffer input_buffer(CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR | CL_MEM_HOST_NO_ACCESS,
                                input.size() * sizeof(float), const_cast<float*>(input.data()));
        cl::Buffer scratch_buffer(CL_MEM_READ_WRITE | CL_MEM_HOST_NO_ACCESS,
                                  output.size() * sizeof(float));
        const std::size_t result_bytes = layer_list.back().outputs * points * sizeof(float);
        cl::Buffer result_buffer(CL_MEM_WRITE_ONLY, result_bytes);

        // The two buffers swap roles: a convolution reads input_buffer and writes scratch_buffer,
        // a batch normalisation goes the other way. Layers therefore have to alternate, and the
        // list has to end with a convolution, since the result is taken from scratch_buffer.
        for (const OpenCLLayer& layer : layer_list) {
            if (layer.is_batchnorm) {
                batchnorm(layer.outputs, scratch_buffer, input_buffer, layer.weights);
            } else {
                convolve(layer.filter_size, layer.channels, layer.outputs, input_buffer,
                         scratch_buffer, layer.weights);
            }
        }

        // The host may not read scratch_buffer, hence the copy to result_buffer. One output makes
        // 361 x 4 = 1444 bytes.
        data.queue.enqueueCopyBuffer(scratch_buffer, result_buffer, 0, 0, result_bytes);
        data.queue.enqueueReadBuffer(result_buffer, CL_FALSE, 0, result_bytes, output.data());
        // The read above does not block; output holds the values only once this returns.
        data.queue.finish();
    } catch (const cl::Error& e) {
        // The pass could not run: report it and give every point the same value, so that the
        // caller's softmax spreads the probability evenly.
        std::cerr << "Error in forward pass: " << e.what() << ": " << e.err() << std::endl;
        std::fill(output.begin(), output.begin() + std::min(output.size(), points), 0.0f);
    }
}

void OpenCLBackend::convolve(int filter_size, int channels, int outputs, cl::Buffer& input,
                             cl::Buffer& output, const std::vector<cl::Buffer>& weights) {
    ThreadData& data = thread_data();
    cl::Kernel& kernel = filter_size == 3 ? data.convolve3_kernel : data.convolve5_kernel;

    // Channels are summed in groups of 8 when divisible by 8, otherwise in pairs, so the count
    // must be even. 128 channels make 16 groups, 18 make 9. chan_shift is the group size's base-2
    // logarithm.
    int channel_group = 2;
    int chan_shift = 1;
    if (channels % 8 == 0) {
        channel_group = 8;
        chan_shift = 3;
    }
    const int out_group = output_group(outputs, wavefront_size);
    const std::size_t merge_floats =
        static_cast<std::size_t>(channels >> chan_shift) * outputs * 361;
    // Released on return while the launches may still be queued; OpenCL keeps the memory until the
    // commands using it have finished.
    cl::Buffer merge_buffer(CL_MEM_READ_WRITE | CL_MEM_HOST_NO_ACCESS,
                            merge_floats * sizeof(float));
    // Bytes of one channel's strip as the kernel lays it out: 3 rows x 21 columns x 4 = 252, or 5
    // x 19 x 4 = 380.
    const std::size_t strip_bytes = filter_size == 3 ? 252 : filter_size * 76;
    // In the kernel the work-item with channel index lx writes column lx of a tile, so a tile
    // cannot be wider than the channel group. With 8 channels the 19 columns go as 7, 7 and 5.
    const int row_buff_size = std::min(channel_group, 7);
    const std::size_t row_bytes =
        static_cast<std::size_t>(row_buff_size) * out_group * channel_group * sizeof(float);

    try {
        kernel.setArg(0, input);
        kernel.setArg(1, merge_buffer);
        kernel.setArg(2, weights.at(0));
        kernel.setArg(3, cl::Local(strip_bytes * channel_group));
        kernel.setArg(4, static_cast<cl_int>(chan_shift));
        kernel.setArg(5, cl::Local(row_bytes));
        kernel.setArg(6, static_cast<cl_int>(row_buff_size));
        data.queue.enqueueNDRangeKernel(kernel, cl::NullRange, cl::NDRange(channels, outputs, 19),
                                        cl::NDRange(channel_group, out_group, 1));
    } catch (const cl::Error& e) {
        std::cerr << "Error in convolve: " << e.what() << ": " << e.err() << std::endl;
        // Without the partial sums there is nothing for the merge to add up.
        return;
    }

    try {
        cl::Kernel& merge = data.merge_kernel;
        merge.setArg(0, merge_buffer);
        merge.setArg(1, output);
        merge.setArg(2, weights.at(1));
        merge.setArg(3, static_cast<cl_int>(channels >> chan_shift));
        // The 361 points split into 19 groups of 19; the outputs must be below 8 or a multiple of
        // it to divide evenly.
        data.queue.enqueueNDRangeKernel(merge, cl::NullRange, cl::NDRange(outputs, 361),
                                        cl::NDRange(std::min(outputs, 8), 19));
    } catch (const cl::Error& e) {
        std::cerr << "Error in merge: " << e.what() << ": " << e.err() << std::endl;
    }
}

// Enqueues only; the kernel normalises each channel with its own mean and variance, both divided
// by the single shared scale.
void OpenCLBackend::batchnorm(int channels, cl::Buffer& input, cl::Buffer& output,
                              const std::vector<cl::Buffer>& weights) {
    ThreadData& data = thread_data();
    try {
        cl::Kernel& kernel = data.batchnorm_kernel;
        kernel.setArg(0, input);
        kernel.setArg(1, output);
        kernel.setArg(2, weights.at(0));
        kernel.setArg(3, weights.at(1));
        kernel.setArg(4, weights.at(2));
        data.queue.enqueueNDRangeKernel(kernel, cl::NullRange, cl::NDRange(channels, 361),
                                        cl::NDRange(std::min(channels, 8), 19));
    } catch (const cl::Error& e) {
        std::cerr << "Error in batchnorm: " << e.what() << ": " << e.err() << std::endl;
    }
}
