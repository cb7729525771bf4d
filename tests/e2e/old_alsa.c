/* Stands for a libasound too old for the speaker (without_sdl.sh loads it
   through no_sdl_preload.c): it has the functions to open a device, but not
   snd_pcm_set_params. */
int snd_pcm_open(void** pcm, const char* name, int stream, int mode) {
  (void)name;
  (void)stream;
  (void)mode;
  *pcm = 0;
  return -1;
}
int snd_pcm_close(void* pcm) {
  (void)pcm;
  return 0;
}
