/** The autonomous pipeline: its screen, with the run controls, the output library and the companion chat. */
export { PipelineScreen, type PipelineScreenProps } from './PipelineScreen';
