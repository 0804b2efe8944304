/** The Smart Advisor: the pass bar over the chapter editor and the popover of the issues it marks. */
export { SmartAdvisorBar, type SmartAdvisorBarProps } from './SmartAdvisorBar';
export { IssuePopover, type IssuePopoverProps } from './IssuePopover';
