/* A small camera host: one NV12 frame through a render-mode-4 context, its result seen
 * by the host's callback too, then everything freed. Built against the installed package
 * only. check_install.sh stops a debugger in on_result, where the stack runs through the
 * library's own (not exported) functions on its worker. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <stelmar.h>

static int results_seen;

/* Runs on the context's worker; read by main only after the context is freed. */
static void on_result(stelmar_result* result, void* unused) {
  (void)result;
  (void)unused;
  ++results_seen;
}

int main(void) {
  enum { W = 64, H = 48 };
  uint8_t* luma = calloc(W * H, 1);
  uint8_t* chroma = calloc(W * H / 2, 1);
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, 4);
  stelmar_context* context = stelmar_context_new(settings);
  stelmar_context_register_callback(context, on_result);
  stelmar_context_start(context);
  stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(W, H, W, luma, chroma);
  stelmar_result* result = stelmar_context_process(context, stelmar_input_from_image(image));
  const int status = stelmar_result_get_status(result);
  stelmar_result_free(result);
  stelmar_context_stop(context);
  stelmar_context_free(context);
  stelmar_image_free(image);
  free(luma);
  free(chroma);
  printf("status %d, %d result(s) seen by the callback\n", status, results_seen);
  return status == 0 && results_seen == 1 ? 0 : 1;
}
